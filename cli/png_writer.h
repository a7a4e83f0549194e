#pragma once

#include "one_bit_picture.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// One-bit rows, rowAt(0) to rowAt(height - 1) of width pixels each, as a one-bit grayscale PNG,
// each pixel repeated scale x scale times: with libspng, or on Windows the Imaging Component. On
// failure error is the cause, such as the system's reason for a write that failed.
bool EncodePngRows(int32_t width, int32_t height, const std::function<const uint8_t*(int32_t)>& rowAt, int32_t scale,
                   std::FILE* out, std::string& error);

// The picture as a PNG, as EncodePngRows writes it.
inline bool EncodePng(const OneBitPicture& picture, int32_t scale, std::FILE* out, std::string& error)
{
    return EncodePngRows(PICTURE_WIDTH, PICTURE_HEIGHT, [&picture](int32_t y) { return picture.Row(y); }, scale, out,
                         error);
}

// A one-bit picture of any size, its rows as OneBitPicture holds them: leftmost pixel in the
// highest bit, 1 white, each row padded to whole bytes.
struct BitRows {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bits;

    size_t RowBytes() const { return (static_cast<size_t>(width) + 7) / 8; }
    const uint8_t* Row(int32_t y) const { return bits.data() + RowBytes() * static_cast<size_t>(y); }
};

inline bool EncodePng(const BitRows& picture, int32_t scale, std::FILE* out, std::string& error)
{
    return EncodePngRows(picture.width, picture.height, [&picture](int32_t y) { return picture.Row(y); }, scale, out,
                         error);
}
