#include "drawing.h"
#include "finder_explanation.h"
#include "layout.h"
#include "layout_merge.h"
#include "machine_code.h"
#include "bit_mirror.h"
#include "number_tables.h"
#include "region_finder.h"
#include "view_state.h"
#include "width_suggestion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct WidthCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t layout;
    int32_t width;
};

// Glyphs of `width` x `height` pixels, with `left` blank columns before them: letters of stems,
// bars and diagonals, drawn differently glyph by glyph, every `tall`-th one with its stem from the
// cell's first row to its last. Like Latin glyphs, more stand on a stem at their left than at
// their right. Stored glyph after glyph, row by row, or column by column in the
// byte layout.
std::vector<uint8_t> Letters(int32_t count, int32_t width, int32_t height, int32_t left, int32_t tall, bool columns)
{
    std::vector<uint8_t> bytes;
    const int32_t right = left + width - 2, bottom = height - 2, middle = height / 2;
    for (int32_t g = 0; g < count; ++g) {
        Drawing d(left + width, height);
        const int32_t top = 1 + g % 2, stem = left + (g % 4 == 3);
        // Wide glyphs' stems lean a little, as few drawn stems run straight down 24 rows.
        const int32_t lean = width >= 10 ? 1 + g % 2 : 0;
        if (g % 3 != 1)
            d.Line(stem, top, stem + lean, bottom);
        if (g % 4 < 2)
            d.Line(right - lean, top + 1, right, bottom);
        if (g % 5 == 0)
            d.Line(left, top, right, top);
        if (g % 5 < 3)
            d.Line(left, middle, right, middle);
        if (g % 7 > 3)
            d.Line(left, bottom, right, bottom);
        if (g % 6 == 5)
            d.Line(left, bottom, right, top);
        if (g % 11 == 7)
            d.Line((left + right) / 2, top, (left + right) / 2, bottom);
        if (tall > 0 && g % tall == 0)
            d.Line(left, 0, left, height - 1);
        const std::vector<uint8_t> glyph = columns ? d.ByteLayout() : d.RowLayout(false);
        bytes.insert(bytes.end(), glyph.begin(), glyph.end());
    }
    return bytes;
}

std::vector<uint8_t> RowFont(int32_t count, int32_t width, int32_t height, int32_t left, int32_t tall = 0)
{
    return Letters(count, width, height, left, tall, false);
}

// Glyphs 9 pixels wide, two bytes a row, whose ninth column one glyph draws once, one byte into
// the bytes: the rows start at odd offsets and hardly join across their middle.
std::vector<uint8_t> NinePixelFont()
{
    std::vector<uint8_t> bytes = RowFont(96, 8, 16, 0);
    std::vector<uint8_t> wide(1, 0);
    for (const uint8_t b : bytes) {
        wide.push_back(b);
        wide.push_back(0);
    }
    wide[1 + 2 * (40 * 16 + 8) + 1] = 0x80;
    return wide;
}

// A sorting icon 96 x 40 pixels: bars two pixels tall, shorter and shorter, beside an arrow. Its
// bars run on a byte or two along the rows further than anything runs down.
Drawing SortIcon()
{
    Drawing d(96, 40);
    const int32_t bars[][2] = {{3, 80}, {11, 60}, {19, 40}, {27, 20}};
    for (const auto& [top, length] : bars)
        for (int32_t y = top; y < top + 2; ++y)
            d.Line(4, y, 3 + length, y);
    d.Line(88, 2, 88, 35);
    d.Line(89, 2, 89, 35);
    for (int32_t k = 0; k < 5; ++k)
        d.Line(88 - k, 35 - k, 89 + k, 35 - k);
    return d;
}

class LeadingWidth : public testing::TestWithParam<WidthCase> {};

// Each layout's width counts its own cells: pixels in byte-msb, bytes of a row in row and row-lsb.
TEST_P(LeadingWidth, IsTheOneThePictureReadsUprightAt)
{
    const WidthCase& c = GetParam();
    const std::vector<WidthCandidate> widths = SuggestWidths(c.bytes, c.layout, 3);
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(widths[0].width, c.width);
}

INSTANTIATE_TEST_SUITE_P(SuggestWidths, LeadingWidth, testing::Values(
    WidthCase{"ByteMsb", Screen(96, 48, 0).ByteMsbLayout(), LAYOUT_BYTE_MSB, 96},
    // 100 pixels are 13 bytes a row.
    WidthCase{"Row", Screen(100, 64, 1).RowLayout(false), LAYOUT_ROW, 13},
    WidthCase{"RowLsbAsXbmStoresIt", Screen(84, 48, 0).RowLayout(true), LAYOUT_ROW_LSB, 11},
    // Rows of 84 pixels padded to 16-bit words, as many converters write them.
    WidthCase{"RowPaddedToWords", Screen(84, 48, 2).RowLayout(false, 12), LAYOUT_ROW, 12},
    // A console font reads upright one byte a row, its glyphs stacked down the column.
    WidthCase{"ConsoleFontAtOneByte", ConsoleFont(96), LAYOUT_ROW, 1},
    // Its rows repeat as clearly at every multiple of its 8 bytes a glyph.
    WidthCase{"CharacterRomAtOneByte", RowFont(96, 5, 8, 3), LAYOUT_ROW, 1},
    WidthCase{"WideFontAtTwoBytes", RowFont(96, 12, 24, 1), LAYOUT_ROW, 2},
    WidthCase{"BarsAtTheirRowNotAByte", SortIcon().RowLayout(false), LAYOUT_ROW, 12}
), [](const testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

std::vector<uint8_t> Between(const std::vector<uint8_t>& middle, uint32_t seed)
{
    std::vector<uint8_t> bytes = MachineCode(16384, seed);
    bytes.insert(bytes.end(), middle.begin(), middle.end());
    const std::vector<uint8_t> after = MachineCode(16384, seed + 1);
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
}

struct FindCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t layout;
    int32_t width;
    RegionKind kind;
};

class FoundIn : public testing::TestWithParam<FindCase> {};

// A picture or font between machine code is one region in its own layout, at its width, of its
// kind, over half of its bytes at least.
TEST_P(FoundIn, ItsOwnLayout)
{
    const FindCase& c = GetParam();
    const std::vector<FoundRegion> regions = FindRegions(Between(c.bytes, 21), FindOptions{});
    ASSERT_EQ(regions.size(), 1u) << (regions.size() > 1 ? std::to_string(regions[1].layout) : "");
    const FoundRegion& region = regions[0];
    EXPECT_EQ(region.layout, c.layout);
    EXPECT_EQ(region.width, c.width);
    EXPECT_EQ(region.kind, c.kind);
    const int64_t begin = 16384, end = begin + static_cast<int64_t>(c.bytes.size());
    const int64_t covered = std::min<int64_t>(end, region.offset + region.length) - std::max<int64_t>(begin, region.offset);
    EXPECT_GE(covered, static_cast<int64_t>(c.bytes.size()) / 2) << region.offset << " " << region.length;
}

// Two screens one above the other, as a picture taller than one screen.
Drawing TallScreen(int32_t width)
{
    Drawing d(width, 96);
    const Drawing upper = Screen(width, 48, 0), lower = Screen(width, 48, 3);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < width; ++x) {
            if (upper.At(x, y))
                d.Set(x, y);
            if (lower.At(x, y))
                d.Set(x, y + 48);
        }
    return d;
}

// A small silhouette, fewer bytes than the row layouts' window: a disc with a bar and a square.
Drawing SmallSilhouette(int32_t size)
{
    Drawing d(size, size);
    d.Disc(size / 2, size / 2, size / 2 - 3);
    for (int32_t y = size / 2 - 2; y <= size / 2 + 2; ++y)
        d.Line(1, y, size - 2, y);
    for (int32_t y = 2; y < size / 4; ++y)
        d.Line(2, y, size / 4, y);
    return d;
}

INSTANTIATE_TEST_SUITE_P(FindRegions, FoundIn, testing::Values(
    FindCase{"ByteMsbScreen", TallScreen(128).ByteMsbLayout(), LAYOUT_BYTE_MSB, 128, RegionKind::Image},
    FindCase{"RowScreen", TallScreen(240).RowLayout(false), LAYOUT_ROW, 30, RegionKind::Image},
    FindCase{"XbmScreen", TallScreen(120).RowLayout(true), LAYOUT_ROW_LSB, 15, RegionKind::Image},
    // 288 bytes: every window over it holds machine code too.
    FindCase{"SmallSilhouette", SmallSilhouette(48).RowLayout(false), LAYOUT_ROW, 6, RegionKind::Image},
    FindCase{"SmallSilhouetteLowBitLeft", SmallSilhouette(56).RowLayout(true), LAYOUT_ROW_LSB, 7, RegionKind::Image},
    FindCase{"ConsoleFont", ConsoleFont(128), LAYOUT_ROW, 1, RegionKind::Font},
    // A character ROM's 5 x 8 cells, the glyph in the five low bits of a byte a row: its rows
    // continue less than a console font's, and read in the byte layout it is a table of glyphs
    // lying on their side.
    FindCase{"CharacterRom", RowFont(96, 5, 8, 3), LAYOUT_ROW, 1, RegionKind::Font},
    // One glyph in six fills the cell from its first row to its last: no row is blank in nine
    // glyphs of ten.
    FindCase{"CharacterRomOfTallGlyphs", RowFont(96, 5, 8, 3, 6), LAYOUT_ROW, 1, RegionKind::Font},
    // Glyphs 12 pixels wide, two bytes a row.
    // The digits and capitals of a character ROM, fewer bytes than the row layouts' window: found
    // as a table of the byte layout, its glyphs lying on their side.
    FindCase{"SmallCharacterRom", RowFont(43, 5, 8, 3), LAYOUT_ROW, 1, RegionKind::Font},
    FindCase{"WideFont", RowFont(96, 12, 24, 1), LAYOUT_ROW, 2, RegionKind::Font},
    FindCase{"NinePixelFont", NinePixelFont(), LAYOUT_ROW, 2, RegionKind::Font},
    FindCase{"NinePixelFontLowBitLeft", MirroredBytes(NinePixelFont()), LAYOUT_ROW_LSB, 2, RegionKind::Font},
    // Glyphs a byte across stored least significant bit on the left, as XBM-style tables are:
    // their stems stand on the right when read in row.
    FindCase{"ConsoleFontLowBitLeft", MirroredBytes(ConsoleFont(128)), LAYOUT_ROW_LSB, 1, RegionKind::Font},
    FindCase{"CharacterRomLowBitLeft", MirroredBytes(RowFont(96, 5, 8, 3)), LAYOUT_ROW_LSB, 1, RegionKind::Font},
    // Glyphs 7 x 6 in 8 x 8 cells of the byte layout: read a byte a row they stand as well.
    FindCase{"ByteFontOfNearlySquareGlyphs", Letters(96, 8, 8, 0, 0, true), LAYOUT_BYTE, 128, RegionKind::Font}
), [](const testing::TestParamInfo<FindCase>& info) { return info.param.name; });

// The explanation of a character ROM names the row layouts' reading of its windows, the region it
// became and the merge that kept it against the byte layout's sideways table; over machine code
// it names the rule each reading failed.
TEST(FindRegions, RowLayoutsExplainTheirReadings)
{
    const std::vector<uint8_t> rom = RowFont(96, 5, 8, 3), bytes = Between(rom, 21);
    FindExplanation found(16384 + rom.size() / 2);
    FindRegions(bytes, FindOptions{.explanation = &found});
    ASSERT_TRUE(found.found.has_value());
    EXPECT_EQ(found.foundBy, FinderStage::BitOrders);
    EXPECT_EQ(found.found->layout, LAYOUT_ROW);
    const std::vector<ExplainedStep> steps = found.Steps();
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const ExplainedStep& step) {
        return step.stage == FinderStage::RowLayouts && step.region && step.region->width == 1;
    }));
    // The bit order of its glyphs a byte across, with the share of glyphs standing on the right.
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const ExplainedStep& step) {
        return step.stage == FinderStage::RowLayouts && step.check.rule && step.check.Weighed() &&
               std::string(step.check.rule).find("stand on the right") != std::string::npos && step.check.value < 0.5f;
    }));
    FindExplanation code(4096);
    FindRegions(bytes, FindOptions{.explanation = &code});
    EXPECT_FALSE(code.found.has_value());
    const std::vector<ExplainedStep> rejected = code.Steps();
    EXPECT_TRUE(std::any_of(rejected.begin(), rejected.end(), [](const ExplainedStep& step) {
        return step.stage == FinderStage::RowLayouts && !step.check.Passed() && step.check.rule;
    }));
}

// The byte layout's own pictures keep their layout: their bits mirrored or read in rows join
// less well.
TEST(FindRegions, BytePictureStaysInTheByteLayout)
{
    const std::vector<FoundRegion> regions = FindRegions(Between(TallScreen(128).ByteLayout(), 23), FindOptions{});
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].layout, LAYOUT_BYTE);
    EXPECT_EQ(regions[0].width, 128);
}

// In a resource area, bytes read as a font one byte wide in a row layout may run on over the
// pictures of the byte layout after it. A picture whose own bands join stays, whatever the bands
// of all the bytes together do, and the font gives way; a piece of the font read as a picture
// joins no bands and gives way to the font.
TEST(MergeLayouts, PictureWhoseBandsJoinStaysBesideAFontOfRows)
{
    // A disc hatched across: its rows run on from byte to byte far more than its pixels down a
    // byte, as a font's stems stored row by row do.
    Drawing disc(64, 24);
    for (int32_t y = 0; y < 24; ++y) {
        const int32_t half = int32_t(std::sqrt(double(12 * 12 - (y - 12) * (y - 12))));
        if (y % 4 != 1)
            disc.Line(32 - half, y, 31 + half, y);
    }
    const std::vector<uint8_t> font = ConsoleFont(512);
    for (const bool picture : {true, false}) {
        const std::vector<uint8_t> inside =
            picture ? disc.ByteLayout() : std::vector<uint8_t>(font.begin(), font.begin() + 512);
        const std::vector<uint8_t> dump = [&] {
            std::vector<uint8_t> bytes = font;
            bytes.insert(bytes.end(), inside.begin(), inside.end());
            return bytes;
        }();
        const FoundRegion byteReading{int32_t(font.size()), int32_t(inside.size()), 64, LAYOUT_BYTE, RegionKind::Image, 0.3};
        const FoundRegion rowReading{0, int32_t(dump.size()), 1, LAYOUT_ROW, RegionKind::Font, 0.5};
        const std::vector<FoundRegion> merged = MergeLayouts(dump, {byteReading}, {}, {rowReading});
        ASSERT_EQ(merged.size(), 1u) << picture;
        EXPECT_EQ(merged[0].layout, picture ? LAYOUT_BYTE : LAYOUT_ROW) << picture;
    }
}

struct DataCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

class NoRowRegionIn : public testing::TestWithParam<DataCase> {};

// Tables of a program's data repeat at their records' length and keep bits alike from one record
// to the next: read row by row they show stripes, which are no picture and no font.
TEST_P(NoRowRegionIn, ProgramData)
{
    for (const FoundRegion& region : FindRegions(Between(GetParam().bytes, 25), FindOptions{}))
        EXPECT_TRUE(region.layout != LAYOUT_ROW && region.layout != LAYOUT_ROW_LSB)
            << region.offset << " " << region.length << " at width " << region.width << " in layout " << region.layout;
}

INSTANTIATE_TEST_SUITE_P(FindRegions, NoRowRegionIn, testing::Values(
    DataCase{"NamesInSlotsOf16", PaddedNames(400, 16, 1)},
    DataCase{"NamesInSlotsOf19", PaddedNames(400, 19, 2)},
    DataCase{"NearlyConstantWords", NearlyConstantWords(2048, 0xFE03, 20, 3)},
    DataCase{"NearlyConstantSwappedWords", NearlyConstantWords(2048, 0x03FE, 10, 4)}
), [](const testing::TestParamInfo<DataCase>& info) { return info.param.name; });

}
