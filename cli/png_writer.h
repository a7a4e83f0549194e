#pragma once

#include "one_bit_picture.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The picture as a one-bit grayscale PNG, each pixel repeated scale x scale times.
bool EncodePng(const OneBitPicture& picture, int32_t scale, std::FILE* out, std::string& error);

// Encodes under a temporary name beside path and renames it to path once complete, so that a
// failure leaves nothing behind. On failure error names the file and what went wrong.
bool WritePng(const OneBitPicture& picture, int32_t scale, const std::string& path, std::string& error);
