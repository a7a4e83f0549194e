#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A span of a dump read as one picture: rows of `width` in `layout`, from `offset` on.
struct RegionShape {
    int64_t offset;
    int64_t length;
    int32_t width;
    int32_t layout;
};

// A picture at its own size, one flag a pixel, true where a bit is set.
struct RegionPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> ink;

    bool At(int32_t x, int32_t y) const { return ink[static_cast<size_t>(y) * static_cast<size_t>(width) + x] != 0; }
};

// Rows of cells in the region: the last one counts when the region reaches into it.
int64_t RegionRows(const RegionShape& shape);

// The region drawn upright, as the viewer draws its cells: every cell of every row the region
// reaches into, bytes past the region or the dump blank. The shape's layout must describe one.
RegionPicture DrawRegion(std::span<const uint8_t> dump, const RegionShape& shape);

// The inverse of DrawRegion: writes the picture's pixels into their bytes. The picture must be
// the size DrawRegion gives; bytes past the region or the dump are left as they are.
void StoreRegion(const RegionPicture& picture, const RegionShape& shape, std::span<uint8_t> dump);
