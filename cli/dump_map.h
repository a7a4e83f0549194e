#pragma once

#include "png_writer.h"
#include "region_finder.h"
#include "span_look.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

using MapColour = std::array<uint8_t, 3>;

// Regions found are marked in this colour over the shade of their bytes.
constexpr MapColour REGION_COLOUR = {0xE0, 0x70, 0x00};

MapColour LookColour(SpanLook look);

// The whole dump in one picture: one pixel per span of bytes, left to right and row by row,
// shaded by the look of its bytes; the pixels a found region reaches into are marked.
struct DumpMap {
    int32_t columns = 0;
    int32_t rows = 0;
    uint64_t span = 0;
    std::vector<uint8_t> rgb;

    PngRows Rows() const
    {
        return {static_cast<uint32_t>(columns), static_cast<uint32_t>(rows), PngColours::Rgb, rgb.data(),
                3 * static_cast<size_t>(columns)};
    }
};

// Spans are whole blocks of LOOK_BLOCK_BYTES, doubled until the map fits its rows; the last
// pixels of the last row, past the dump, are left white.
DumpMap DrawDumpMap(std::span<const uint8_t> dump, const std::vector<FoundRegion>& regions, int32_t threads);
