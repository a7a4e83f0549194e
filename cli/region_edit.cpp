/*
 * Turns a region into a picture and a picture back into the region's bytes. EditedRegion draws the
 * region as it stands, lays the new picture over it and lets StoreRegion convert the result, so
 * pixels the picture does not cover come back unchanged.
 */
#include "region_edit.h"

#include "layout.h"

#include <algorithm>

RegionPicture ExtractedPicture(std::span<const uint8_t> dump, const RegionShape& shape, bool invert)
{
    // The last row of cells whole, as the viewer shows it, so that put gives its bytes back.
    const int64_t rowsLength = RegionRows(shape) * RowBytes(*FindCellLayout(shape.layout), shape.width);
    RegionPicture picture = DrawRegion(
        dump, {shape.offset, std::min(rowsLength, static_cast<int64_t>(dump.size()) - shape.offset), shape.width,
               shape.layout});
    if (invert)
        for (uint8_t& pixel : picture.ink)
            pixel = pixel ? 0 : 1;
    return picture;
}

std::vector<uint8_t> EditedRegion(std::span<const uint8_t> dump, const RegionShape& shape,
                                  const RegionPicture& picture, bool invert)
{
    RegionPicture cells = DrawRegion(dump, shape);
    // With invert, the != flips the flag, so an ink pixel is stored as a clear bit.
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            cells.ink[static_cast<size_t>(y) * static_cast<size_t>(cells.width) + static_cast<size_t>(x)] =
                picture.At(x, y) != invert ? 1 : 0;
    const std::span<const uint8_t> region = dump.subspan(static_cast<size_t>(shape.offset), static_cast<size_t>(shape.length));
    std::vector<uint8_t> stored(region.begin(), region.end());
    // stored begins at the region's first byte, so the offset is 0 here rather than shape.offset.
    StoreRegion(cells, {0, shape.length, shape.width, shape.layout}, stored);
    return stored;
}
