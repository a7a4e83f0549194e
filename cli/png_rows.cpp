/*
 * Views both picture types as one borrowed PngRows, so that an encoder has to implement a single
 * EncodePng. WidenRow is the pixel repetition the encoders share: at scales above 1 they call it
 * once for a source row and write its result scale times.
 */
#include "png_writer.h"

#include <algorithm>

PngRows RowsOf(const OneBitPicture& picture)
{
    return {PICTURE_WIDTH, PICTURE_HEIGHT, PngColours::OneBit, picture.bits.data(), OneBitPicture::ROW_BYTES};
}

PngRows RowsOf(const BitRows& picture)
{
    return {static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height), PngColours::OneBit,
            picture.bits.data(), picture.RowBytes()};
}

bool EncodePng(const OneBitPicture& picture, int32_t scale, std::FILE* out, std::string& error)
{
    return EncodePng(RowsOf(picture), scale, out, error);
}

bool EncodePng(const BitRows& picture, int32_t scale, std::FILE* out, std::string& error)
{
    return EncodePng(RowsOf(picture), scale, out, error);
}

void WidenRow(const PngRows& picture, const uint8_t* row, int32_t scale, std::vector<uint8_t>& wide)
{
    const size_t width = picture.width;
    if (picture.colours == PngColours::Rgb) {
        for (size_t x = 0; x < width; ++x)
            for (size_t i = x * scale; i < (x + 1) * scale; ++i)
                std::copy_n(row + 3 * x, 3, wide.begin() + static_cast<std::ptrdiff_t>(3 * i));
        return;
    }
    // The buffer is reused from row to row and the loop below only sets bits, so the previous
    // row's white pixels must be cleared first.
    std::fill(wide.begin(), wide.end(), uint8_t{0});
    for (size_t x = 0; x < width; ++x) {
        if ((row[x / 8] & (0x80u >> (x % 8))) == 0)
            continue;
        // At scale 3, pixel 2 covers bits 6 to 8: the last two of byte 0 and the highest of byte
        // 1.
        for (size_t i = x * scale; i < (x + 1) * scale; ++i)
            wide[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
    }
}
