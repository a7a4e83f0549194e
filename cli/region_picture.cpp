/*
 * Maps a region's bytes to pixels and back. DrawRegion and StoreRegion share one walk,
 * ForEachPixel, which gives both the same byte, bit and position for each pixel, so the one undoes
 * the other. The walk covers whole rows of cells and may pass the region's end; RegionEnd gives
 * the limit from which both callbacks leave bytes alone.
 */
#include "region_picture.h"

#include "layout.h"

#include <algorithm>

namespace {

// Calls visit(byteIndex, bit, x, y) for every pixel of the picture, in rows of cells.
template <typename Visit>
void ForEachPixel(const RegionShape& shape, Visit visit)
{
    const CellLayout& layout = *FindCellLayout(shape.layout);
    const int64_t cells = CellsPerRow(layout, shape.width);
    const int64_t rowBytes = RowBytes(layout, shape.width);
    const int64_t rows = RegionRows(shape);
    for (int64_t row = 0; row < rows; ++row)
        for (int64_t cell = 0; cell < cells; ++cell) {
            // With offset 32, 64-byte rows and 8-byte cells, cell 3 of row 1 starts at 32 + 64 +
            // 24 = 120.
            const int64_t at = shape.offset + row * rowBytes + cell * layout.cellBytes;
            for (int32_t dy = 0; dy < layout.cellHeight; ++dy)
                for (int32_t dx = 0; dx < layout.cellWidth; ++dx) {
                    const CellBit source = layout.PixelAt(dx, dy);
                    visit(at + source.byte, source.bit, static_cast<int32_t>(cell * layout.cellWidth + dx),
                          static_cast<int32_t>(row * layout.cellHeight + dy));
                }
        }
}

int64_t RegionEnd(const RegionShape& shape, size_t dumpSize)
{
    return std::min(static_cast<int64_t>(dumpSize), shape.offset + shape.length);
}

}

int64_t RegionRows(const RegionShape& shape)
{
    const int64_t rowBytes = RowBytes(*FindCellLayout(shape.layout), shape.width);
    // Rounds up: 130 bytes in 64-byte rows make (130 + 63) / 64 = 3 rows, and an empty region
    // makes none.
    return (shape.length + rowBytes - 1) / rowBytes;
}

RegionPicture DrawRegion(std::span<const uint8_t> dump, const RegionShape& shape)
{
    const CellLayout& layout = *FindCellLayout(shape.layout);
    RegionPicture picture;
    picture.width = static_cast<int32_t>(CellsPerRow(layout, shape.width) * layout.cellWidth);
    picture.height = static_cast<int32_t>(RegionRows(shape) * layout.cellHeight);
    picture.ink.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height), 0);
    const int64_t end = RegionEnd(shape, dump.size());
    ForEachPixel(shape, [&](int64_t index, int bit, int32_t x, int32_t y) {
        // The index test must come first, as it keeps the read inside the dump; pixels it skips
        // keep the 0 assigned above.
        if (index < end && (dump[static_cast<size_t>(index)] >> bit & 1) != 0)
            picture.ink[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + x] = 1;
    });
    return picture;
}

void StoreRegion(const RegionPicture& picture, const RegionShape& shape, std::span<uint8_t> dump)
{
    const int64_t end = RegionEnd(shape, dump.size());
    ForEachPixel(shape, [&](int64_t index, int bit, int32_t x, int32_t y) {
        if (index >= end)
            return;
        uint8_t& byte = dump[static_cast<size_t>(index)];
        const uint8_t mask = static_cast<uint8_t>(1u << bit);
        // Clear pixels are written too, so a bit that was set becomes 0 where the picture has no
        // ink; the byte's other bits stay.
        byte = picture.At(x, y) ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
    });
}
