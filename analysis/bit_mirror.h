#pragma once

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

inline std::vector<uint8_t> MirroredBytes(std::span<const uint8_t> bytes)
{
    std::vector<uint8_t> mirrored(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        mirrored[i] = MIRRORED_BYTE[bytes[i]];
    return mirrored;
}
