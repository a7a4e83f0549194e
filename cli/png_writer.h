#pragma once

#include "one_bit_picture.h"

#include <cstdint>
#include <cstdio>
#include <string>

// How a PNG's pixels are held: one-bit grayscale, the leftmost pixel in the highest bit and 1
// white, as OneBitPicture holds them; or three bytes a pixel, red, green and blue.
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

// The picture as a PNG, each pixel repeated scale x scale times. On failure error is the cause,
// such as the system's reason for a write that failed.
bool EncodePng(const PngRows& picture, int32_t scale, std::FILE* out, std::string& error);
bool EncodePng(const OneBitPicture& picture, int32_t scale, std::FILE* out, std::string& error);
