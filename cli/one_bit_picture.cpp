/*
 * Renders a view into a one-bit picture by running the page painter against a target that clears
 * one bit per black pixel; the picture is whitened first, since the target never sets a bit back.
 */
#include "one_bit_picture.h"

#include <algorithm>

void PictureTarget::SetBlackPixel(int32_t x, int32_t y)
{
    if (x < 0 || x >= PICTURE_WIDTH || y < 0 || y >= PICTURE_HEIGHT)
        return;
    // For x = 10 this clears mask 0x20 in the row's byte 1.
    picture.bits[OneBitPicture::ROW_BYTES * y + x / 8] &= static_cast<uint8_t>(~(0x80u >> (x % 8)));
}

void PaintPicture(const ViewState& view, const DumpBuffer& dump, OneBitPicture& picture)
{
    std::fill(picture.bits.begin(), picture.bits.end(), uint8_t{0xFF});
    PictureTarget target(picture);
    PaintPage(view, dump, PixelRect{0, 0, PICTURE_WIDTH, PICTURE_HEIGHT}, "", target);
}
