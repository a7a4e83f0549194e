/*
 * Looks up entries of CELL_LAYOUTS and sizes a row from pixels to cells to bytes, in 64 bits so
 * that large widths do not overflow.
 */
#include "layout.h"

const CellLayout* FindCellLayout(int32_t layout)
{
    return layout >= 0 && layout < LAYOUT_COUNT ? &CELL_LAYOUTS[layout] : nullptr;
}

std::optional<int32_t> LayoutByName(std::string_view name)
{
    for (int32_t layout = 0; layout < LAYOUT_COUNT; ++layout)
        if (CELL_LAYOUTS[layout].name == name)
            return layout;
    return std::nullopt;
}

int64_t RowPixels(const CellLayout& layout, int32_t width)
{
    return int64_t{width} * layout.widthPixels;
}

int64_t CellsPerRow(const CellLayout& layout, int32_t width)
{
    // Rounds up to whole cells: packed at width 5 gives (5 + 2 - 1) / 2 = 3.
    return (RowPixels(layout, width) + layout.cellWidth - 1) / layout.cellWidth;
}

int64_t RowBytes(const CellLayout& layout, int32_t width)
{
    return CellsPerRow(layout, width) * layout.cellBytes;
}
