#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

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

// A word as eight bytes at `at`, the lowest first, as EightBytes reads them.
inline void PutEightBytes(uint8_t* at, uint64_t eight)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &eight, sizeof eight);
    } else {
        for (int b = 0; b < 8; ++b)
            at[b] = static_cast<uint8_t>(eight >> (8 * b));
    }
}

// The top bit of each byte of `eight` that is not 0: a byte's top bit stays clear after its low
// seven bits are added to 0x7F only if all its bits are.
constexpr uint64_t NonZeroBytes(uint64_t eight)
{
    constexpr uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7Fu;
    return (((eight & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | eight) & ~LOW_SEVEN_BITS;
}

// The top bit of each byte of `eight` that is 0.
constexpr uint64_t ZeroBytes(uint64_t eight)
{
    return NonZeroBytes(eight) ^ 0x8080808080808080u;
}

// The bits of a run of bytes, counted eight bytes a word without a branch a byte: the ones of
// each bit, the neighbouring bits k and k + 1 set in one byte, and the bytes all clear or all set.
struct ByteBits {
    std::array<uint64_t, 8> ones{};
    std::array<uint64_t, 7> neighbours{};
    uint64_t clear = 0, full = 0;
};

inline ByteBits CountByteBits(std::span<const uint8_t> bytes)
{
    constexpr uint64_t LANES = 0x0101010101010101u;
    auto zeroBytes = [](uint64_t x, uint64_t lanes) { return static_cast<uint64_t>(std::popcount(ZeroBytes(x) & lanes << 7)); };
    ByteBits bits;
    auto count = [&](uint64_t eight, uint64_t lanes) {
        for (size_t k = 0; k < bits.ones.size(); ++k)
            bits.ones[k] += static_cast<uint64_t>(std::popcount(eight & lanes << k));
        for (size_t k = 0; k < bits.neighbours.size(); ++k)
            bits.neighbours[k] += static_cast<uint64_t>(std::popcount(eight & eight >> 1 & lanes << k));
        bits.clear += zeroBytes(eight, lanes);
        bits.full += zeroBytes(~eight, lanes);
    };
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8)
        count(EightBytes(&bytes[i]), LANES);
    for (; i < bytes.size(); ++i)
        count(bytes[i], 1);
    return bits;
}
