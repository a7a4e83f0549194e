/*
 * Checks which pixels and texts the page painter sends to its drawing target, without a window.
 * Paint hands PaintPage a fresh RecordingTarget, and the tests compare what it recorded with
 * values worked out by hand or counted from the dump's bits. Tables of cases pin down single bits
 * and the status line, while whole-page tests cover column positions, clipping, the end of the
 * dump and huge widths. The last suite also calls PaintCells directly, for layouts in which
 * PaintPage draws no pixel.
 */
#include "dump_fixture.h"
#include "page_painter.h"
#include "recording_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace {

using Pixel = std::pair<int32_t, int32_t>;
using PixelList = std::vector<Pixel>;

// At this height the status text starts at y = 444, directly below the last pixel row of a packed
// column, 37 * 12 = 444 rows.
constexpr PixelRect CLIENT = {0, 0, 684, 460};

ViewState MakeView(int32_t offset, int32_t width = 64, int32_t layout = LAYOUT_BYTE)
{
    ViewState view;
    view.offset = offset;
    view.width = width;
    view.layout = layout;
    return view;
}

RecordingTarget Paint(const ViewState& view, const DumpBuffer& dump, const PixelRect& client = CLIENT)
{
    RecordingTarget target;
    PaintPage(view, dump, client, "Open a flash file!", target);
    return target;
}

// The pixels inside rect, as a grid of flags.
std::vector<bool> Within(const PixelList& pixels, const PixelRect& rect)
{
    // Pixels outside rect are dropped and repeated ones merge, so two paintings compare equal
    // whenever they look the same inside rect, whatever their drawing order. An empty rect gives
    // an empty grid.
    const int32_t width = rect.right - rect.left;
    std::vector<bool> grid(static_cast<size_t>(width) * static_cast<size_t>(rect.bottom - rect.top));
    for (const Pixel& p : pixels)
        if (p.first >= rect.left && p.first < rect.right && p.second >= rect.top && p.second < rect.bottom)
            grid[static_cast<size_t>(p.second - rect.top) * static_cast<size_t>(width) +
                 static_cast<size_t>(p.first - rect.left)] = true;
    return grid;
}

// Left edges of the columns actually drawn: the x of every top pixel whose left
// neighbour is not drawn, with a dump of bytes that set only the top bit.
std::vector<int32_t> ColumnEdges(const PixelList& pixels)
{
    // The set sorts the x values and removes repeats, so the edges come out ascending. The blank
    // gap between columns is what makes a new left edge visible.
    std::set<int32_t> top;
    for (const Pixel& p : pixels)
        if (p.second == 0)
            top.insert(p.first);
    std::vector<int32_t> edges;
    for (int32_t x : top)
        if (!top.count(x - 1))
            edges.push_back(x);
    return edges;
}

// A default DumpBuffer gets the prompt, while the EmptyDump case below, made by MakeDump with zero
// bytes, gets the status line. The odd height shows that the half is rounded down: 451 / 2 - 20 =
// 205.
TEST(PaintPage, NoDumpDrawsOnlyThePrompt)
{
    DumpBuffer dump;
    RecordingTarget target = Paint(ViewState{}, dump, {0, 0, 684, 451});
    EXPECT_TRUE(target.pixels.empty());
    ASSERT_EQ(target.texts.size(), 1u);
    EXPECT_EQ(target.texts[0].text, "Open a flash file!");
    const PixelRect& r = target.texts[0].rect;
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 451 / 2 - 20);
    EXPECT_EQ(r.right, 684);
    EXPECT_EQ(r.bottom, 451);
}

struct StatusCase {
    const char* name;
    size_t size;
    ViewState view;
    const char* text;
};

class StatusOnly : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusOnly, DrawsNoPixelAndTheStatusLine)
{
    const StatusCase& c = GetParam();
    // Every bit is set, so a cell painted by mistake would show up as pixels.
    DumpBuffer dump = MakeDump(std::vector<uint8_t>(c.size, 0xFF));
    RecordingTarget target = Paint(c.view, dump);
    EXPECT_TRUE(target.pixels.empty());
    ASSERT_EQ(target.texts.size(), 1u);
    EXPECT_EQ(target.texts[0].text, c.text);
    EXPECT_EQ(target.texts[0].rect.top, 444);
    EXPECT_EQ(target.texts[0].rect.bottom, 458);
    EXPECT_EQ(target.texts[0].rect.left, 0);
    EXPECT_EQ(target.texts[0].rect.right, 620);
}

// Offsets are padded to six hex digits but not cut to six, and a negative one prints as its
// unsigned 32-bit value. An offset equal to the size already draws nothing. Layout values the
// painter does not draw still get the status line.
INSTANTIATE_TEST_SUITE_P(PaintPage, StatusOnly, testing::Values(
    StatusCase{"EmptyDump", 0, MakeView(0), "File: C:\\dumps\\a.fls  Offset: 000000h Width:64"},
    StatusCase{"OffsetAtSize", 16, MakeView(16), "File: C:\\dumps\\a.fls  Offset: 000010h Width:64"},
    StatusCase{"OffsetPastSize", 16, MakeView(0x1234, 7), "File: C:\\dumps\\a.fls  Offset: 001234h Width:7"},
    StatusCase{"NegativeOffset", 16, MakeView(-1), "File: C:\\dumps\\a.fls  Offset: FFFFFFFFh Width:64"},
    StatusCase{"SevenDigitOffset", 16, MakeView(0xABCDEF1), "File: C:\\dumps\\a.fls  Offset: ABCDEF1h Width:64"},
    StatusCase{"LayoutTwo", 16, MakeView(0, 64, 2), "File: C:\\dumps\\a.fls  Offset: 000000h Width:64"},
    StatusCase{"WrappedLayout", 16, MakeView(0, 64, std::numeric_limits<int32_t>::min()),
               "File: C:\\dumps\\a.fls  Offset: 000000h Width:64"}
), [](const testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

struct PixelCase {
    const char* name;
    ViewState view;
    std::vector<std::pair<size_t, uint8_t>> bytes;  // index, value; all others 0
    size_t size;
    PixelList pixels;  // in drawing order
};

class SinglePixels : public testing::TestWithParam<PixelCase> {};

TEST_P(SinglePixels, LandWhereTheBitsSay)
{
    const PixelCase& c = GetParam();
    std::vector<uint8_t> bytes(c.size, 0);
    // Each index must be below the case's size, as this access is not checked.
    for (auto [index, value] : c.bytes)
        bytes[index] = value;
    // Compares lists and not sets, so the drawing order is part of the expectation.
    EXPECT_EQ(Paint(c.view, MakeDump(bytes)).pixels, c.pixels);
}

// Bytes in one column at width 64: 55 rows of 64 bytes, each byte eight pixels tall, so 440 pixel
// rows.
constexpr size_t BYTE_COLUMN = 64 * 55;
// Also for width 64: 32 cells of three bytes make a 96-byte row, and there are 37 rows of cells,
// each 12 pixels tall.
constexpr size_t PACKED_COLUMN = 37 * 96;

// Columns stand width + 4 pixels apart, so at width 64 the second starts at x = 68 and the tenth
// ends at 9 * 68 + 63 = 675. A packed cell is 2 x 12 pixels in three bytes: the low half of byte 0
// holds the left pixels of rows 0 to 3 and the high half the right ones, then byte 1 holds rows 4
// to 11 on the left and byte 2 those on the right, low bit on top. Rows 4 to 11 are drawn first.
// Width 3 takes two whole cells, hence six bytes a row and a pixel at x = 3.
INSTANTIATE_TEST_SUITE_P(PaintPage, SinglePixels, testing::Values(
    PixelCase{"LowBitOnTop", MakeView(0), {{0, 0x01}}, 4, {{0, 0}}},
    PixelCase{"HighBitAtRowSeven", MakeView(0), {{0, 0x80}}, 4, {{0, 7}}},
    PixelCase{"SecondByteOneToTheRight", MakeView(0), {{1, 0x01}}, 4, {{1, 0}}},
    PixelCase{"BitsTopToBottom", MakeView(0), {{0, 0x05}}, 1, {{0, 0}, {0, 2}}},
    PixelCase{"DrawingStartsAtOffset", MakeView(2), {{2, 0x02}, {1, 0xFF}}, 4, {{0, 1}}},
    PixelCase{"SecondRow", MakeView(0), {{64, 0x01}}, 65, {{0, 8}}},
    PixelCase{"LastRowOfColumn", MakeView(0), {{54 * 64 + 63, 0x80}}, BYTE_COLUMN, {{63, 439}}},
    PixelCase{"SecondColumn", MakeView(0), {{BYTE_COLUMN, 0x01}}, BYTE_COLUMN + 1, {{68, 0}}},
    PixelCase{"TenthColumnDrawnWhole", MakeView(0), {{9 * BYTE_COLUMN + 63, 0x01}}, 10 * BYTE_COLUMN, {{675, 0}}},
    PixelCase{"NoEleventhColumn", MakeView(0), {{10 * BYTE_COLUMN, 0x01}}, 10 * BYTE_COLUMN + 1, {}},
    PixelCase{"PackedCellBits", MakeView(0, 64, LAYOUT_PACKED), {{0, 0x21}, {1, 0x01}, {2, 0x80}}, 3,
              {{0, 4}, {1, 11}, {0, 0}, {1, 1}}},
    PixelCase{"PackedLowerRowsFirst", MakeView(0, 64, LAYOUT_PACKED), {{0, 0xFF}, {1, 0x80}, {2, 0x01}}, 3,
              {{1, 4}, {0, 11}, {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}}},
    PixelCase{"PackedNextCell", MakeView(0, 64, LAYOUT_PACKED), {{3, 0x01}}, 6, {{2, 0}}},
    PixelCase{"PackedSecondRow", MakeView(0, 64, LAYOUT_PACKED), {{96, 0x01}}, 99, {{0, 12}}},
    PixelCase{"PackedLastRowReachesStatus", MakeView(0, 64, LAYOUT_PACKED), {{36 * 96 + 2, 0x80}}, PACKED_COLUMN,
              {{1, 443}}},
    PixelCase{"PackedSecondColumnFollowsRows", MakeView(0, 64, LAYOUT_PACKED), {{PACKED_COLUMN, 0x01}},
              PACKED_COLUMN + 3, {{68, 0}}},
    PixelCase{"PackedOddWidthReachesIntoGap", MakeView(0, 3, LAYOUT_PACKED), {{3, 0x10}}, 6, {{3, 0}}},
    PixelCase{"PackedOddWidthRowBytes", MakeView(0, 3, LAYOUT_PACKED), {{6, 0x01}}, 9, {{0, 12}}},
    PixelCase{"PackedPartialCellDrawsBytesInside", MakeView(0, 64, LAYOUT_PACKED), {{0, 0x11}, {1, 0x01}}, 2,
              {{0, 4}, {0, 0}, {1, 0}}},
    PixelCase{"PartialColumnStopsAtEnd", MakeView(0), {{BYTE_COLUMN + 9, 0x01}}, BYTE_COLUMN + 10, {{77, 0}}}
), [](const testing::TestParamInfo<PixelCase>& info) { return info.param.name; });

TEST(PaintPage, ColumnsStartWhereTheyFit)
{
    struct Case {
        int32_t width;
        std::vector<int32_t> edges;
    };
    std::vector<int32_t> widthOne;
    for (int32_t x = 0; x <= 615; x += 5)
        widthOne.push_back(x);
    // What counts is where a column starts, not whether it fits whole: at width 300 the third
    // starts at 608 and runs past the client's right edge at 684. At widths 1 and 616 the next
    // column would start at 620, and it is not drawn.
    const Case cases[] = {
        {1, widthOne},
        {64, {0, 68, 136, 204, 272, 340, 408, 476, 544, 612}},
        {616, {0}},
        {617, {0}},
        {300, {0, 304, 608}},
    };
    // More bytes than any of these pages shows, so a missing column is due to its position and not
    // to the end of the dump.
    const DumpBuffer dump = MakeDump(std::vector<uint8_t>(200'000, 0x01));
    for (const Case& c : cases) {
        RecordingTarget target = Paint(MakeView(0, c.width), dump);
        EXPECT_EQ(ColumnEdges(target.pixels), c.edges) << "width " << c.width;
    }
    // The same 124 columns that the PackedWidthOne case of the sheet test multiplies by 55.
    EXPECT_EQ(widthOne.size(), 124u);
}

TEST(PaintPage, PartialLastColumnLeavesTheRestBlank)
{
    const size_t size = BYTE_COLUMN + 70;
    RecordingTarget target = Paint(MakeView(0), MakeDump(std::vector<uint8_t>(size, 0x01)));
    std::set<Pixel> second;
    for (const Pixel& p : target.pixels)
        if (p.first >= 68)
            second.insert(p);
    std::set<Pixel> expected;
    // The 70 bytes fill one row of 64 and six cells of the next: i = 69 lands at x = 68 + 5 = 73,
    // y = 8.
    for (int32_t i = 0; i < 70; ++i)
        expected.insert({68 + i % 64, 8 * (i / 64)});
    EXPECT_EQ(second, expected);
}

TEST(PaintPage, HugeWidthNeverWrapsBackIntoTheDump)
{
    // Four rows of 2^30 bytes reach 2^32: a 32-bit index would start the fifth row at byte 0 again.
    RecordingTarget target = Paint(MakeView(0, 1 << 30), MakeDump(std::vector<uint8_t>(16, 0xFF)));
    // All 16 bytes lie in the first row, so the page is 128 pixels with y below 8. A fifth row
    // that started again at byte 0 would add pixels from y = 32 on.
    EXPECT_EQ(target.pixels.size(), 16u * 8u);
    for (const Pixel& p : target.pixels)
        EXPECT_LT(p.second, 8);
}

TEST(PaintPage, SkippingHiddenCellsKeepsTheVisiblePixels)
{
    // Large enough to fill a column even at width 40000, which takes 40000 * 55 = 2200000 bytes in
    // the byte layout and 20000 * 3 * 37 = 2220000 in the packed one.
    const DumpBuffer dump = MakeDump(RandomBytes(3'000'000, 7));
    const PixelRect wide = {0, 0, 2000, 2000};
    // The last clip cuts through cells: at width 64 it keeps one pixel of the column at x = 612,
    // and y = 437 falls inside the last row of both layouts.
    const PixelRect clips[] = {CLIENT, {0, 0, 100, 200}, {0, 0, 1, 1}, {0, 0, 0, 0}, {0, 0, 613, 437}};
    for (int32_t layout : {LAYOUT_BYTE, LAYOUT_PACKED}) {
        for (int32_t width : {1, 5, 64, 617, 1000, 40'000}) {
            const ViewState view = MakeView(3, width, layout);
            const PixelList all = Paint(view, dump, wide).pixels;
            for (const PixelRect& clip : clips) {
                const PixelList clipped = Paint(view, dump, clip).pixels;
                // Cells that straddle the edge may still send pixels outside the clip, so both
                // lists are reduced to the clip before they are compared.
                EXPECT_EQ(Within(clipped, clip), Within(all, clip))
                    << "layout " << layout << " width " << width << " clip " << clip.right << "x" << clip.bottom;
                EXPECT_LE(clipped.size(), all.size());
            }
        }
    }
}

// The dump is exactly the ten columns a page shows at width 64, so every set bit has a place on
// it. An equal list length shows that no bit is lost or added, and an equal set size that no pixel
// is drawn twice.
TEST(PaintPage, DrawsEverySetBitOnce)
{
    const std::vector<uint8_t> bytes = RandomBytes(BYTE_COLUMN * 10, 11);
    size_t ones = 0;
    for (uint8_t b : bytes)
        ones += static_cast<size_t>(std::popcount(b));
    const RecordingTarget target = Paint(MakeView(0), MakeDump(bytes));
    EXPECT_EQ(target.pixels.size(), ones);
    EXPECT_EQ(std::set<Pixel>(target.pixels.begin(), target.pixels.end()).size(), ones);
}

// Joins a 255-character path with the widest values, eight hex digits and a ten-digit width. That
// makes 297 characters, well within the buffer.
TEST(FormatStatusText, LongestPathFits)
{
    const std::string path(255, 'p');
    DumpBuffer dump = MakeDump({}, path.c_str());
    ViewState view = MakeView(-1, std::numeric_limits<int32_t>::max());
    char text[1000];
    FormatStatusText(view, dump, text, sizeof text);
    EXPECT_EQ(std::string(text), "File: " + path + "  Offset: FFFFFFFFh Width:2147483647");
}

}

// The companion's bit orders, which the viewer's own page never draws.
class CompanionLayouts : public testing::TestWithParam<PixelCase> {};

// Paints the same bytes twice: PaintCells must give the listed pixels in order, and PaintPage must
// give none for the same view. A layout added to PaintPage would therefore fail here.
TEST_P(CompanionLayouts, PutEveryBitWhereItsLayoutSays)
{
    const PixelCase& c = GetParam();
    std::vector<uint8_t> bytes(c.size, 0);
    for (auto [index, value] : c.bytes)
        bytes[index] = value;
    RecordingTarget cells;
    PaintCells(c.view, bytes, CLIENT, cells);
    EXPECT_EQ(cells.pixels, c.pixels);
    EXPECT_TRUE(Paint(c.view, MakeDump(bytes)).pixels.empty()) << "the viewer draws nothing in this layout";
}

// Bytes in one column at width 2 in the row layouts, where a row is one pixel tall: 440 rows of
// two bytes.
constexpr size_t ROW_COLUMN = 2 * 440;

// In the row layouts the width counts bytes, so width 2 is 16 pixels and the next column starts at
// 16 + 4 = 20. ByteMsb keeps the vertical bytes but turns them over: 0x40 in byte 65 is the second
// pixel of the second row, y = 8 + 1 = 9. Its bits are still visited from the low end, so 0x81
// draws y = 7 before y = 0.
INSTANTIATE_TEST_SUITE_P(PaintCells, CompanionLayouts, testing::Values(
    PixelCase{"ByteMsbHighBitOnTop", MakeView(0, 64, LAYOUT_BYTE_MSB), {{0, 0x81}, {65, 0x40}}, 66,
              {{0, 7}, {0, 0}, {1, 9}}},
    PixelCase{"RowHighBitLeft", MakeView(0, 2, LAYOUT_ROW), {{0, 0x80}, {1, 0x01}, {2, 0x40}}, 3,
              {{0, 0}, {15, 0}, {1, 1}}},
    PixelCase{"RowLsbLowBitLeft", MakeView(0, 2, LAYOUT_ROW_LSB), {{0, 0x80}, {1, 0x01}, {2, 0x40}}, 3,
              {{7, 0}, {8, 0}, {6, 1}}},
    PixelCase{"RowColumnsAre440RowsTallAndFourApart", MakeView(0, 2, LAYOUT_ROW),
              {{ROW_COLUMN - 1, 0x01}, {ROW_COLUMN, 0x80}}, ROW_COLUMN + 1, {{15, 439}, {20, 0}}}
), [](const testing::TestParamInfo<PixelCase>& info) { return info.param.name; });
