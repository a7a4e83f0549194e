#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The viewer's own layouts are LAYOUT_BYTE and LAYOUT_PACKED (view_state.h); the companion also
// reads these bit orders, which the viewer never draws.
constexpr int32_t LAYOUT_BYTE_MSB = 2;
constexpr int32_t LAYOUT_ROW = 3;
constexpr int32_t LAYOUT_ROW_LSB = 4;
constexpr int32_t LAYOUT_COUNT = 5;

// Where one pixel of a cell comes from: a byte of the cell and a bit of it, 0 the least
// significant.
struct CellBit {
    uint8_t byte;
    uint8_t bit;
};

constexpr int32_t MAX_CELL_PIXELS = 24;

// How bytes become pixels. Each cell of cellBytes bytes fills cellWidth x cellHeight pixels;
// cells run left to right along a row, rows down a column. A width counts units of widthPixels
// pixels across: pixels in the viewer's layouts, whole cells in the row layouts.
struct CellLayout {
    std::string_view name;
    int32_t cellWidth;
    int32_t cellHeight;
    int32_t cellBytes;
    int32_t widthPixels;
    // Row by row, cellWidth pixels a row.
    std::array<CellBit, MAX_CELL_PIXELS> pixels;

    constexpr CellBit PixelAt(int32_t dx, int32_t dy) const { return pixels[dy * cellWidth + dx]; }
};

namespace layout_cells {

// One byte per cell, eight pixels down or across, in the given bit order.
constexpr CellLayout ByteCell(std::string_view name, int32_t cellWidth, bool lowBitFirst)
{
    CellLayout layout{name, cellWidth, 8 / cellWidth, 1, cellWidth, {}};
    for (int k = 0; k < 8; ++k)
        layout.pixels[k] = {0, static_cast<uint8_t>(lowBitFirst ? k : 7 - k)};
    return layout;
}

// Three bytes per 2 x 12 cell: the first byte's low nibble is the left pixels of the upper four
// rows and its high nibble the right ones; the second and third bytes are the left and right
// pixels of the lower eight rows, least significant bit on top.
constexpr CellLayout PackedCell()
{
    CellLayout layout{"packed", 2, 12, 3, 1, {}};
    for (int dy = 0; dy < 12; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            layout.pixels[dy * 2 + dx] = dy < 4 ? CellBit{0, static_cast<uint8_t>(dy + 4 * dx)}
                                                : CellBit{static_cast<uint8_t>(1 + dx), static_cast<uint8_t>(dy - 4)};
    return layout;
}

}

// Indexed by layout number, the viewer's LAYOUT_BYTE and LAYOUT_PACKED first.
inline constexpr CellLayout CELL_LAYOUTS[LAYOUT_COUNT] = {
    layout_cells::ByteCell("byte", 1, true),
    layout_cells::PackedCell(),
    layout_cells::ByteCell("byte-msb", 1, false),
    layout_cells::ByteCell("row", 8, false),
    layout_cells::ByteCell("row-lsb", 8, true),
};

// The description of a layout, or null for a number that draws nothing.
const CellLayout* FindCellLayout(int32_t layout);

// A layout by the name the companion's options and captions use.
std::optional<int32_t> LayoutByName(std::string_view name);

// Pixels across a row, and the cells and bytes it takes, at this width.
int64_t RowPixels(const CellLayout& layout, int32_t width);
int64_t CellsPerRow(const CellLayout& layout, int32_t width);
int64_t RowBytes(const CellLayout& layout, int32_t width);
