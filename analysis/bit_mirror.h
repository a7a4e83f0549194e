#pragma once

#include "byte_words.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The bits of each byte in the other order: a byte-msb cell is the byte layout's cell of its
// mirrored byte, so the byte layout's measures read byte-msb through it.
inline constexpr std::array<uint8_t, 256> MIRRORED_BYTE = [] {
    std::array<uint8_t, 256> mirrored{};
    for (int value = 0; value < 256; ++value)
        for (int bit = 0; bit < 8; ++bit)
            if (value & (1 << bit))
                mirrored[static_cast<size_t>(value)] |= static_cast<uint8_t>(0x80u >> bit);
    return mirrored;
}();

// Each byte of `bytes` mirrored into `mirrored`, of the same size: eight bytes a word, their
// halves, pairs and bits swapped inside each byte.
inline void MirrorBytes(std::span<const uint8_t> bytes, std::span<uint8_t> mirrored)
{
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t eight = EightBytes(&bytes[i]);
        eight = (eight & 0x0F0F0F0F0F0F0F0Fu) << 4 | (eight >> 4 & 0x0F0F0F0F0F0F0F0Fu);
        eight = (eight & 0x3333333333333333u) << 2 | (eight >> 2 & 0x3333333333333333u);
        eight = (eight & 0x5555555555555555u) << 1 | (eight >> 1 & 0x5555555555555555u);
        PutEightBytes(&mirrored[i], eight);
    }
    for (; i < bytes.size(); ++i)
        mirrored[i] = MIRRORED_BYTE[bytes[i]];
}

inline std::vector<uint8_t> MirroredBytes(std::span<const uint8_t> bytes)
{
    std::vector<uint8_t> mirrored(bytes.size());
    MirrorBytes(bytes, mirrored);
    return mirrored;
}
