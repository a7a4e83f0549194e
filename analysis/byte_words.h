#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Eight bytes from `at` as one word, the first in the lowest byte, so that bit work on a word
// treats eight bytes at once.
inline uint64_t EightBytes(const uint8_t* at)
{
    uint64_t eight = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&eight, at, sizeof eight);
    } else {
        for (int b = 0; b < 8; ++b)
            eight |= uint64_t{at[b]} << (8 * b);
    }
    return eight;
}
