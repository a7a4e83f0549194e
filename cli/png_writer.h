#pragma once

#include "one_bit_picture.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A one-bit picture of any size, its rows as OneBitPicture holds them: leftmost pixel in the
// highest bit, 1 white, each row padded to whole bytes.
struct BitRows {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bits;

    size_t RowBytes() const { return (static_cast<size_t>(width) + 7) / 8; }
    const uint8_t* Row(int32_t y) const { return bits.data() + RowBytes() * static_cast<size_t>(y); }
};

// How a PNG's pixels are held: one bit, as BitRows holds them; or three bytes a pixel, red,
// green and blue.
enum class PngColours { OneBit, Rgb };

// Rows of a picture of any size, rowBytes apart, that the writer reads but does not own.
struct PngRows {
    uint32_t width;
    uint32_t height;
    PngColours colours;
    const uint8_t* data;
    size_t rowBytes;
};

PngRows RowsOf(const OneBitPicture& picture);
PngRows RowsOf(const BitRows& picture);

// The picture as a PNG, each pixel repeated scale x scale times: with libspng, or on Windows the
// Imaging Component. On failure error is the cause, such as the system's reason for a write that
// failed.
bool EncodePng(const PngRows& picture, int32_t scale, std::FILE* out, std::string& error);
bool EncodePng(const OneBitPicture& picture, int32_t scale, std::FILE* out, std::string& error);
bool EncodePng(const BitRows& picture, int32_t scale, std::FILE* out, std::string& error);

// For the encoder of each platform: a row of the picture with every pixel repeated scale times
// across, into wide, which holds the widened row's bytes.
void WidenRow(const PngRows& picture, const uint8_t* row, int32_t scale, std::vector<uint8_t>& wide);
