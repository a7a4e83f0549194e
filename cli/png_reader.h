#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture as four bytes a pixel, red, green, blue and alpha (transparency applied), rows
// from the top.
struct RgbaPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

enum class PngDecoding { Decoded, TooLarge, Unreadable };

// Decodes a PNG file's bytes, of any colour type and depth the format allows, with libspng or on
// Windows the system's Imaging Component. A picture of more than maxPixels pixels is refused
// before it is decoded. What keeps a file from being read goes into error.
PngDecoding DecodePngToRgba(const std::string& file, uint64_t maxPixels, RgbaPicture& picture, std::string& error);
