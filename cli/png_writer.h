#pragma once

#include "one_bit_picture.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The picture as a one-bit grayscale PNG, each pixel repeated scale x scale times. On failure
// error is the cause, such as the system's reason for a write that failed.
bool EncodePng(const OneBitPicture& picture, int32_t scale, std::FILE* out, std::string& error);
