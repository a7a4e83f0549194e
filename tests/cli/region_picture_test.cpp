/*
 * Checks DrawRegion and StoreRegion as library functions, without running the command. Drawing is
 * compared with PaintCells, which paints the same bytes as a page, and storing is checked by
 * putting back first the unchanged and then the inverted picture. Both use the shape from ShapeOf,
 * whose last row is incomplete.
 */
#include "dump_fixture.h"
#include "recording_target.h"
#include "region_picture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct ShapeCase {
    const char* name;
    int32_t layout;
    int32_t width;
};

class RegionPictures : public testing::TestWithParam<ShapeCase> {};

// A region of 20 whole rows plus part of one, from an odd offset.
RegionShape ShapeOf(const ShapeCase& c)
{
    // The layout must be a known one, since the result of the lookup is dereferenced unchecked. At
    // width 13 in the byte layout the region is 20 * 13 + 1 = 261 bytes, bytes 7 to 267, and the
    // one extra byte begins row 21.
    const int64_t rowBytes = RowBytes(*FindCellLayout(c.layout), c.width);
    return {7, 20 * rowBytes + 1, c.width, c.layout};
}

TEST_P(RegionPictures, AreTheViewersCellsFromTheirOffset)
{
    const ShapeCase& c = GetParam();
    const std::vector<uint8_t> bytes = RandomBytes(4096, 5);
    const RegionShape shape = ShapeOf(c);
    const RegionPicture picture = DrawRegion(bytes, shape);
    ASSERT_EQ(RegionRows(shape), 21);

    // The page from the region's offset, cut where the region ends.
    std::vector<uint8_t> region(bytes.begin(), bytes.begin() + shape.offset + shape.length);
    ViewState view;
    view.offset = static_cast<int32_t>(shape.offset);
    view.width = c.width;
    view.layout = c.layout;
    RecordingTarget page;
    PaintCells(view, region, PixelRect{0, 0, 684, 444}, page);
    // The page goes on in further columns to the right, while the picture is a single column, so
    // pixels beyond the picture's size are left out. The set also merges pixels painted twice.
    std::set<std::pair<int32_t, int32_t>> drawn;
    for (const auto& pixel : page.pixels)
        if (pixel.first < picture.width && pixel.second < picture.height)
            drawn.insert(pixel);
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            ASSERT_EQ(picture.At(x, y), drawn.count({x, y}) == 1) << "pixel " << x << ", " << y;
}

TEST_P(RegionPictures, StoreWritesBackExactlyTheRegionsBytes)
{
    const ShapeCase& c = GetParam();
    const std::vector<uint8_t> original = RandomBytes(4096, 9);
    const RegionShape shape = ShapeOf(c);
    RegionPicture picture = DrawRegion(original, shape);

    std::vector<uint8_t> copy = original;
    StoreRegion(picture, shape, copy);
    EXPECT_EQ(copy, original);

    // Ink is 0 or 1 for each pixel, so this swaps black and white. Each bit of the region has its
    // pixel, so every byte inside must come back as its complement, 0x35 as 0xCA. Pixels in the
    // last row that lie past the region are flipped too, but the bytes after it must keep their
    // values.
    for (uint8_t& pixel : picture.ink)
        pixel ^= 1;
    StoreRegion(picture, shape, copy);
    for (size_t i = 0; i < copy.size(); ++i) {
        const bool inside = static_cast<int64_t>(i) >= shape.offset && static_cast<int64_t>(i) < shape.offset + shape.length;
        ASSERT_EQ(copy[i], inside ? static_cast<uint8_t>(~original[i]) : original[i]) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, RegionPictures, testing::Values(
    ShapeCase{"Byte", LAYOUT_BYTE, 13},
    ShapeCase{"PackedOddWidth", LAYOUT_PACKED, 9},
    ShapeCase{"ByteMsb", LAYOUT_BYTE_MSB, 13},
    ShapeCase{"Row", LAYOUT_ROW, 3},
    ShapeCase{"RowLsb", LAYOUT_ROW_LSB, 3}
), [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST(RegionPictures, BytesPastTheDumpAreBlankAndStayUnwritten)
{
    std::vector<uint8_t> bytes(10, 0xFF);
    // Twelve bytes from byte 4 make three rows of four, but the dump ends after byte 9. In the
    // second row, which starts at y = 8 with byte 8, x = 1 is the last byte held and x = 2 the
    // first one missing.
    const RegionShape shape = {4, 12, 4, LAYOUT_BYTE};
    const RegionPicture picture = DrawRegion(bytes, shape);
    ASSERT_EQ(picture.width, 4);
    ASSERT_EQ(picture.height, 24);
    EXPECT_TRUE(picture.At(1, 8));
    EXPECT_FALSE(picture.At(2, 8)) << "byte 10 lies past the dump";

    StoreRegion(picture, shape, bytes);
    // Comparing the whole vector shows that storing neither changed a byte nor made the dump
    // longer.
    EXPECT_EQ(bytes, std::vector<uint8_t>(10, 0xFF));
}

}
