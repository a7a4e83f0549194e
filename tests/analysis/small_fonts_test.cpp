#include "drawing.h"
#include "finder_explanation.h"
#include "machine_code.h"
#include "region_finder.h"
#include "view_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A letter of an LCD font, 7 rows on a band of 8, `width` columns: its left and right columns
// stems, bowls' sides or nothing, bars across the columns between, picked by the bits of
// `shape`, as capitals, digits and small letters combine them.
Drawing Letter(int32_t width, uint32_t shape)
{
    Drawing d(width, 8);
    const int32_t right = width - 1;
    // A full stem, a bowl's side (its corners left to the bars), a short stem, or none.
    auto side = [&](int32_t x, uint32_t kind) {
        if (kind == 1)
            d.Line(x, 0, x, 6);
        else if (kind == 2)
            d.Line(x, 1, x, 5);
        else if (kind == 3)
            d.Line(x, 3, x, 6);
    };
    side(0, shape & 3);
    side(right, shape >> 2 & 3);
    for (const int32_t row : {0, 3, 6})
        if (shape & 0x10 << (row / 3))
            d.Line(1, row, right - 1, row);
    if (shape & 0x80)
        d.Line(1, 5, right - 1, 1);
    return d;
}

// The shapes of a font's 95 printable glyphs: the space, then letters of sides and bars.
std::vector<uint32_t> Shapes()
{
    std::vector<uint32_t> shapes{0};
    for (uint32_t s = 1; shapes.size() < 95; s = (s * 37 + 11) % 256)
        if ((s & 0x0F) != 0 && (s & 0x70) != 0)
            shapes.push_back(s);
    return shapes;
}

// The glyphs of a small fixed font, `pitch` columns each with no blank column between them, as
// graphic-LCD libraries store 5 x 7 fonts.
std::vector<uint8_t> SeamlessFont(int32_t pitch)
{
    std::vector<uint8_t> bytes;
    for (const uint32_t shape : Shapes()) {
        // Narrow letters keep to the left of their cell.
        const std::vector<uint8_t> cell = Letter(shape % 7 == 0 ? pitch - 2 : pitch, shape).ByteLayout();
        bytes.insert(bytes.end(), cell.begin(), cell.end());
        bytes.resize(bytes.size() + size_t(pitch) - cell.size(), 0);
    }
    return bytes;
}

// A proportional font as records: each glyph's width, then its columns and a blank one.
std::vector<uint8_t> RecordFont()
{
    std::vector<uint8_t> bytes;
    for (const uint32_t shape : Shapes()) {
        const int32_t width = 2 + int32_t(shape % 5);
        const std::vector<uint8_t> cell = Letter(width, shape).ByteLayout();
        bytes.push_back(uint8_t(width + 1));
        bytes.insert(bytes.end(), cell.begin(), cell.end());
        bytes.push_back(0);
    }
    return bytes;
}

// A proportional font as its glyphs' columns one after another, a blank column after each, and
// now and then a glyph one column wide, as l and | are.
std::vector<uint8_t> ColumnFont()
{
    std::vector<uint8_t> bytes;
    for (const uint32_t shape : Shapes()) {
        const int32_t width = shape % 11 == 0 ? 1 : 2 + int32_t(shape % 5);
        const std::vector<uint8_t> cell = width == 1 ? std::vector<uint8_t>{0x7F} : Letter(width, shape).ByteLayout();
        bytes.insert(bytes.end(), cell.begin(), cell.end());
        bytes.push_back(0);
    }
    return bytes;
}

std::vector<uint8_t> BetweenCode(const std::vector<uint8_t>& font)
{
    std::vector<uint8_t> bytes = MachineCode(8192, 3);
    bytes.insert(bytes.end(), font.begin(), font.end());
    const std::vector<uint8_t> after = MachineCode(8192, 4);
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
}

// The region over most of the font between the code, the only one there.
const FoundRegion* FontRegion(const std::vector<FoundRegion>& regions, size_t length)
{
    const FoundRegion* found = nullptr;
    for (const FoundRegion& r : regions) {
        const int64_t begin = std::max<int64_t>(r.offset, 8192), end = std::min<int64_t>(r.offset + r.length, 8192 + length);
        if (end - begin > 0) {
            EXPECT_EQ(found, nullptr) << "a second region at " << r.offset;
            found = &r;
        }
        if (end - begin > 0 && double(end - begin) < 0.7 * double(length))
            ADD_FAILURE() << "covers " << end - begin << " of " << length;
    }
    return found;
}

struct FontCase {
    const char* name;
    std::vector<uint8_t> font;
    int32_t pitch;  // the width must be a multiple of it
    FinderStage stage;
    const char* rule;
};

class SmallFont : public testing::TestWithParam<FontCase> {};

// Found as a font at a width that shows it, by the stage that reads such fonts, which says so.
TEST_P(SmallFont, IsFoundWhole)
{
    const FontCase& c = GetParam();
    const std::vector<uint8_t> dump = BetweenCode(c.font);
    FindExplanation explanation(8192 + c.font.size() / 2);
    FindOptions options;
    options.explanation = &explanation;
    const std::vector<FoundRegion> regions = FindRegions(dump, options);
    const FoundRegion* font = FontRegion(regions, c.font.size());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->kind, RegionKind::Font);
    EXPECT_EQ(font->layout, LAYOUT_BYTE);
    EXPECT_EQ(font->width % c.pitch, 0) << font->width;
    EXPECT_EQ(explanation.foundBy, c.stage);
    const std::vector<ExplainedStep> steps = explanation.Steps();
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [&](const ExplainedStep& s) {
        return s.stage == c.stage && s.region && s.check.rule && std::strcmp(s.check.rule, c.rule) == 0;
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, SmallFont,
    testing::Values(FontCase{"seamless5x7", SeamlessFont(5), 5, FinderStage::SeamlessFonts, "MIN_GROWN_SEAMLESS_EXCESS"},
                    FontCase{"seamless7x7", SeamlessFont(7), 7, FinderStage::SeamlessFonts, "MIN_GROWN_SEAMLESS_EXCESS"},
                    FontCase{"records", RecordFont(), 1, FinderStage::ProportionalFonts, "MIN_RECORD_STROKE_SHARE"},
                    FontCase{"columns", ColumnFont(), 1, FinderStage::ColumnFonts, "MAX_BROKEN_GLYPH_SHARE"}),
    [](const testing::TestParamInfo<FontCase>& info) { return info.param.name; });

// Records of data chain on as a font's do, but keep to a few lengths and end in data.
// A face of 5-column cells whose letters leave the last column blank, then symbols that fill
// theirs: the glyph-table stage reads the letters, the no-gap stage the rest, and the two parts
// are one font.
TEST(SmallFont, TableGoingOnWithNoGapIsOne)
{
    std::vector<uint8_t> font;
    for (const uint32_t shape : Shapes()) {
        const std::vector<uint8_t> cell = Letter(4, shape).ByteLayout();
        font.insert(font.end(), cell.begin(), cell.end());
        font.push_back(0);
    }
    const std::vector<uint8_t> seamless = SeamlessFont(5);
    font.insert(font.end(), seamless.begin(), seamless.end());
    const std::vector<FoundRegion> regions = FindRegions(BetweenCode(font), FindOptions{});
    const FoundRegion* found = FontRegion(regions, font.size());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind, RegionKind::Font);
    EXPECT_EQ(found->width % 5, 0) << found->width;
}

TEST(SmallFont, RecordsOfDataAreNone)
{
    std::vector<uint8_t> records;
    for (uint32_t i = 0; records.size() < 1200; ++i) {
        const uint8_t length = uint8_t(3 + i % 4);
        records.push_back(length);
        for (uint8_t k = 0; k < length; ++k)
            records.push_back(uint8_t(0x21 + (i * 7 + k * 13) % 200));
    }
    for (const FoundRegion& r : FindRegions(BetweenCode(records), FindOptions{}))
        EXPECT_FALSE(r.kind == RegionKind::Font && r.offset < 8192 + int32_t(records.size()) && r.offset + r.length > 8192)
            << "a font at " << r.offset << " width " << r.width;
}


// Words of text parted by blanks, and tables of small numbers, are runs of ink in one piece too,
// but text's letters share a row and numbers are mostly one column wide, on the lanes of words:
// the stage that reads proportional fonts takes neither, whatever the rules after it would drop.
TEST(SmallFont, TextAndNumberTablesAreNoColumnFont)
{
    std::vector<uint8_t> text;
    for (uint32_t i = 0; text.size() < 1500; ++i) {
        for (uint32_t k = 0; k < 3 + i % 9; ++k)
            text.push_back(uint8_t('a' + (i * 5 + k * 3) % 26));
        text.push_back(i % 4 == 0 ? '_' : 0);
    }
    // Counts and flags whose bits are one piece, as a glyph's column is.
    const uint32_t VALUES[] = {1, 2, 3, 4, 6, 7, 8, 12, 14, 15, 0x1C, 0x3C, 0x0302, 0x0607};
    std::vector<uint8_t> numbers;
    for (uint32_t i = 0; numbers.size() < 1500; ++i)
        for (int32_t k = 0; k < 4; ++k)
            numbers.push_back(uint8_t(VALUES[(i * 5) % 14] >> (8 * k)));
    for (const std::vector<uint8_t>* data : {&text, &numbers}) {
        FindExplanation explanation(8192 + data->size() / 2);
        FindOptions options;
        options.explanation = &explanation;
        for (const FoundRegion& r : FindRegions(BetweenCode(*data), options))
            EXPECT_FALSE(r.kind == RegionKind::Font && r.offset < 8192 + int32_t(data->size()) && r.offset + r.length > 8192)
                << "a font at " << r.offset << " width " << r.width;
        for (const ExplainedStep& step : explanation.Steps())
            EXPECT_FALSE(step.stage == FinderStage::ColumnFonts && step.region) << step.what;
    }
}

}
