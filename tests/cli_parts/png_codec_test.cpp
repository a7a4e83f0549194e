/*
 * Sends pictures through the PNG encoder and decoder and checks that size, colours and
 * transparency survive. The round-trip tests share EncodeAndDecode, which goes through a file on
 * disk, and then map each decoded pixel back to its source by dividing its coordinates by the
 * scale. The other tests feed the decoder a fixed palette file or text that is no PNG, and check
 * its pixel limit and its result codes.
 */
#include "one_bit_picture.h"
#include "png_reader.h"
#include "png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// A picture as the platform's encoder writes it, decoded by the platform's decoder.
RgbaPicture EncodeAndDecode(const PngRows& picture, int32_t scale)
{
    const char* const name = "png_codec_test.png";
    std::FILE* out = std::fopen(name, "wb");
    std::string error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a picture.
    EXPECT_TRUE(EncodePng(picture, scale, out, error)) << error;
    // Closing flushes the buffered bytes, so the stream below reads the whole file.
    std::fclose(out);
    std::ifstream in(name, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RgbaPicture decoded;
    EXPECT_EQ(DecodePngToRgba(file, uint64_t{1} << 31, decoded, error), PngDecoding::Decoded) << error;
    std::remove(name);
    return decoded;
}

TEST(PngCodec, PagesComeBackPixelForPixelAtEveryScale)
{
    OneBitPicture page;
    // Clears bits from the high end of each byte: x = 10 clears 0x20 in byte 1 of its row. The
    // pattern repeats every 11 pixels, out of step with the 8 of a byte, and the last column is
    // cleared in every row, so the right edge is tested too.
    for (int32_t y = 0; y < PICTURE_HEIGHT; ++y)
        for (int32_t x = 0; x < PICTURE_WIDTH; ++x)
            if ((x * 7 + y * 3) % 11 < 4 || x == PICTURE_WIDTH - 1)
                page.bits[OneBitPicture::ROW_BYTES * y + x / 8] &= static_cast<uint8_t>(~(0x80u >> (x % 8)));
    for (const int32_t scale : {1, 3}) {
        const RgbaPicture decoded = EncodeAndDecode(RowsOf(page), scale);
        ASSERT_EQ(decoded.width, static_cast<uint32_t>(PICTURE_WIDTH * scale));
        ASSERT_EQ(decoded.height, static_cast<uint32_t>(PICTURE_HEIGHT * scale));
        // Counted rather than checked one by one, so a broken codec gives one failure per scale
        // and not one per pixel.
        size_t wrong = 0;
        for (uint32_t y = 0; y < decoded.height; ++y)
            for (uint32_t x = 0; x < decoded.width; ++x) {
                const uint8_t* pixel = &decoded.pixels[(size_t{y} * decoded.width + x) * 4];
                // Integer division gives every pixel of a scaled block the same source: at scale
                // 3, x = 6, 7 and 8 all read column 2.
                const uint8_t level = page.IsBlack(static_cast<int32_t>(x) / scale, static_cast<int32_t>(y) / scale) ? 0 : 255;
                wrong += pixel[0] != level || pixel[1] != level || pixel[2] != level || pixel[3] != 255;
            }
        EXPECT_EQ(wrong, 0u) << "scale " << scale;
    }
}

TEST(PngCodec, ColoursComeBackAsTheyWereWritten)
{
    // Red, green and blue in their own order, so that swapped channels show.
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 200, 100, 50, 0, 0, 0};
    // The final 9 is the bytes in a row, three pixels of three bytes; the 2 is the scale, hence 6
    // x 4 below.
    const RgbaPicture decoded = EncodeAndDecode(PngRows{3, 2, PngColours::Rgb, rgb.data(), 9}, 2);
    ASSERT_EQ(decoded.width, 6u);
    ASSERT_EQ(decoded.height, 4u);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x) {
            // For x = 5, y = 3 this is 1 * 9 + 2 * 3 = 15, the last source pixel.
            const uint8_t* source = &rgb[(y / 2) * 9 + (x / 2) * 3];
            const uint8_t* pixel = &decoded.pixels[(y * 6 + x) * 4];
            EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{source[0], source[1], source[2], 255}))
                << x << ", " << y;
        }
}

// A 3 x 2 palette PNG whose second colour is transparent, as an image editor may save one.
const uint8_t PALETTE_PNG[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x02, 0x03, 0x00, 0x00, 0x00, 0xE0, 0x1A, 0x8E, 0x89, 0x00, 0x00, 0x00,
    0x0C, 0x50, 0x4C, 0x54, 0x45, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xDE,
    0x57, 0xC3, 0xCF, 0x00, 0x00, 0x00, 0x02, 0x74, 0x52, 0x4E, 0x53, 0xFF, 0x00, 0xE5, 0xB7, 0x30, 0x4A, 0x00,
    0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x90, 0x60, 0x78, 0x02, 0x00, 0x01, 0x30, 0x00,
    0xFD, 0x56, 0xCD, 0x1C, 0x73, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

TEST(PngCodec, ColoursAndTransparencyAsTheFileHoldsThem)
{
    // Built from a range and not from a C string, which would end at the first zero byte.
    const std::string file(std::begin(PALETTE_PNG), std::end(PALETTE_PNG));
    RgbaPicture decoded;
    std::string error;
    // The limit counts pixels and is inclusive: 3 * 2 = 6 passes here, while 5 gives TooLarge in
    // the next test.
    ASSERT_EQ(DecodePngToRgba(file, 6, decoded, error), PngDecoding::Decoded) << error;
    EXPECT_EQ(decoded.width, 3u);
    EXPECT_EQ(decoded.height, 2u);
    // What PIL reads from the same file.
    EXPECT_EQ(decoded.pixels, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255,
                                                     0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0}));
}

TEST(PngCodec, RefusesTooManyPixelsAndWhatIsNoPng)
{
    RgbaPicture decoded;
    std::string error;
    EXPECT_EQ(DecodePngToRgba(std::string(std::begin(PALETTE_PNG), std::end(PALETTE_PNG)), 5, decoded, error),
              PngDecoding::TooLarge);
    EXPECT_EQ(DecodePngToRgba("GIF89a, not a PNG at all", 100, decoded, error), PngDecoding::Unreadable);
    EXPECT_FALSE(error.empty());
    // The same picture went through both refused calls, and its width must still be 0.
    EXPECT_EQ(decoded.width, 0u);
}

}
