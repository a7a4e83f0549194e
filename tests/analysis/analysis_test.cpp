#include "bit_plane.h"
#include "block_statistics.h"
#include "drawing.h"
#include "glyph_tables.h"
#include "layout.h"
#include "lag_signals.h"
#include "machine_code.h"
#include "dump_fixture.h"
#include "finder_explanation.h"
#include "finder_joining.h"
#include "finder_parallel.h"
#include "finder_width_evidence.h"
#include "region_finder.h"
#include "view_state.h"
#include "width_suggestion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <tuple>

namespace {

// Seven segments of a digit cell, one bit each from the top clockwise, then the middle.
constexpr uint8_t SEGMENTS[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07,
                                0x7F, 0x6F, 0x77, 0x7C, 0x39, 0x5E, 0x79, 0x71};

// A digit of seven segments in a cell of `width` x `height` pixels from row `top`, the last
// column blank.
void DrawDigit(Drawing& d, int32_t left, int32_t width, int32_t height, uint8_t segments, int32_t top = 0)
{
    const int32_t right = left + width - 2, middle = top + (height - 1) / 2, bottom = top + height - 1;
    const int32_t ends[7][4] = {{left, top, right, top},      {right, top, right, middle},
                                {right, middle, right, bottom}, {left, bottom, right, bottom},
                                {left, middle, left, bottom},   {left, top, left, middle},
                                {left, middle, right, middle}};
    for (int s = 0; s < 7; ++s)
        if (segments & (1u << s))
            d.Line(ends[s][0], ends[s][1], ends[s][2], ends[s][3]);
}

// Glyphs stored one after another, each `width` columns of one band.
std::vector<uint8_t> ShortFont(int32_t width)
{
    std::vector<uint8_t> bytes;
    for (int round = 0; round < 4; ++round)
        for (const uint8_t segments : SEGMENTS) {
            Drawing glyph(width, 8);
            DrawDigit(glyph, 0, width, 7, static_cast<uint8_t>(segments ^ (round << 4)));
            const std::vector<uint8_t> cell = glyph.ByteLayout();
            bytes.insert(bytes.end(), cell.begin(), cell.end());
        }
    return bytes;
}

// Letters of a font stored glyph after glyph, `width` columns each with the last one blank:
// capitals, small letters and letters reaching below the baseline, as a font has them. Letters
// taller than a band are stored band after band.
std::vector<uint8_t> LetterFont(int32_t width, int32_t height, int32_t layout)
{
    std::vector<uint8_t> bytes;
    for (int round = 0; round < 6; ++round)
        for (size_t i = 0; i < std::size(SEGMENTS); ++i) {
            Drawing glyph(width, height);
            // Small letters start a quarter down a tall cell, two rows down a short one.
            const int32_t top = (i + round) % 3 == 0 ? height / 16 : (height > 12 ? height / 4 : 2);
            const int32_t bottom = i % 5 == 0 ? height - 1 : height - 1 - height / 8;
            // Strokes two pixels thick, as LCD fonts draw them.
            const uint8_t segments = static_cast<uint8_t>(SEGMENTS[i] ^ (round << 4));
            DrawDigit(glyph, 0, width, bottom - top, segments, top);
            DrawDigit(glyph, 0, width, bottom - top, segments, top + 1);
            const std::vector<uint8_t> cell = layout == LAYOUT_BYTE ? glyph.ByteLayout() : glyph.PackedLayout();
            bytes.insert(bytes.end(), cell.begin(), cell.end());
        }
    return bytes;
}

// A table of records of 8 bytes: a counter, a type, flags and a value, then two zero bytes.
std::vector<uint8_t> Records()
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t value = (i * 37) & 0x3FF;
        const uint8_t record[8] = {uint8_t(i * 3), uint8_t(i * 3 >> 8), uint8_t(i % 5), uint8_t(0x80 | (i & 0x0C)),
                                   uint8_t(value), uint8_t(value >> 8), 0, 0};
        bytes.insert(bytes.end(), std::begin(record), std::end(record));
    }
    return bytes;
}

// Glyphs 16 pixels tall stored band after band: 8 bytes of the top band, then 8 of the lower.
// Every glyph differs, as in a real font.
std::vector<uint8_t> TallFont()
{
    std::vector<uint8_t> bytes;
    for (int round = 0; round < 3; ++round)
        for (const uint8_t segments : SEGMENTS) {
            Drawing glyph(8, 16);
            const uint8_t varied = static_cast<uint8_t>(segments ^ (0x25 * round & 0x7F));
            DrawDigit(glyph, 1, 7, 14 - round, varied);
            DrawDigit(glyph, 2, 6, 14 - round, varied);
            const std::vector<uint8_t> cell = glyph.ByteLayout();
            bytes.insert(bytes.end(), cell.begin(), cell.end());
        }
    return bytes;
}

std::vector<uint8_t> Code()
{
    return MachineCode(16384, 11);
}

std::vector<uint8_t> Text()
{
    std::string text;
    while (text.size() < 8192)
        text += "Press Ctrl+G and type an offset; the page shows the bytes from there on, row by row.\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

std::vector<FoundRegion> Find(const std::vector<uint8_t>& dump)
{
    const std::vector<FoundRegion> regions = FindRegions(dump, FindOptions{});
    for (const FoundRegion& region : regions) {
        EXPECT_GE(region.offset, 0);
        EXPECT_LE(int64_t{region.offset} + region.length, int64_t(dump.size()));
        EXPECT_GE(region.score, 0.0);
        EXPECT_LE(region.score, 1.0);
    }
    return regions;
}

// The share of [begin, begin + length) that a region covers.
double Covered(const FoundRegion& region, int32_t begin, int32_t length)
{
    const int32_t overlap = std::min(region.offset + region.length, begin + length) - std::max(region.offset, begin);
    return std::max(overlap, 0) / double(length);
}

// Whether a region at `width` covers at least half of [at, at + length).
bool FoundAt(const std::vector<FoundRegion>& regions, int32_t width, int32_t at, size_t length)
{
    return std::any_of(regions.begin(), regions.end(),
                       [&](const FoundRegion& r) { return r.width == width && Covered(r, at, int32_t(length)) >= 0.5; });
}

// Finds a picture or font alone between machine code: one region, of its kind, at its width and
// in its layout, that covers at least `cover` of it.
void ExpectFoundAlone(const std::vector<uint8_t>& picture, int32_t width, double cover, int32_t layout = LAYOUT_BYTE,
                      RegionKind kind = RegionKind::Image)
{
    const std::vector<uint8_t> code = Code();
    const std::vector<FoundRegion> regions = Find(Joined({code, picture, code}));
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].kind, kind);
    EXPECT_EQ(regions[0].layout, layout);
    EXPECT_EQ(regions[0].width, width);
    EXPECT_GE(Covered(regions[0], int32_t(code.size()), int32_t(picture.size())), cover);
}

// Finds a font alone between machine code: one font region, read as a table at a multiple of its
// glyph pitch, that covers more than `cover` of it.
void ExpectFontTableAlone(const std::vector<uint8_t>& font, int32_t pitch, double cover)
{
    const std::vector<uint8_t> code = Code();
    const std::vector<FoundRegion> regions = Find(Joined({code, font, code}));
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].kind, RegionKind::Font);
    EXPECT_EQ(regions[0].width % pitch, 0) << regions[0].width;
    EXPECT_GT(Covered(regions[0], int32_t(code.size()), int32_t(font.size())), cover);
}

TEST(SuggestWidths, PictureReadsUprightOnlyAtItsWidth)
{
    const std::vector<uint8_t> picture = Screen(84, 48, 0).ByteLayout();
    const std::vector<WidthCandidate> widths = SuggestWidths(picture, LAYOUT_BYTE, 5);
    ASSERT_EQ(widths.size(), 5u);
    EXPECT_EQ(widths[0].width, 84);
    for (size_t i = 1; i < widths.size(); ++i)
        EXPECT_LE(widths[i].score, widths[i - 1].score);
    EXPECT_GT(widths[0].score, 0.5);
    EXPECT_LE(widths[0].score, 1.0);
}

TEST(SuggestWidths, PackedPictureCountsPixels)
{
    const std::vector<uint8_t> picture = Screen(96, 48, 1).PackedLayout();
    const std::vector<WidthCandidate> widths = SuggestWidths(picture, LAYOUT_PACKED, 3);
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(widths[0].width, 96);
}

TEST(SuggestWidths, ShortFontReadsAtMultiplesOfItsPitch)
{
    const std::vector<WidthCandidate> widths = SuggestWidths(ShortFont(6), LAYOUT_BYTE, 3);
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(widths[0].width % 6, 0) << widths[0].width;
}

TEST(SuggestWidths, TallFontReadsAtItsGlyphWidth)
{
    const std::vector<WidthCandidate> widths = SuggestWidths(TallFont(), LAYOUT_BYTE, 3);
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(widths[0].width, 8);
}

// Smooth shading dithered with scattered dots, which read as continuous across the band seams at
// the widths beside the picture's own nearly as well as at it.
Drawing DitheredShading(int32_t width, int32_t height, uint32_t seed)
{
    Drawing d(width, height);
    uint32_t noise = seed;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const double shade = 0.5 + 0.5 * std::sin(x / 7.0 + seed) * std::cos(y / 5.0);
            if ((noise >> 8 & 0xFFFF) < shade * 0x10000)
                d.Set(x, y);
        }
    return d;
}

TEST(SuggestWidths, DitheredPicturesAreOfferedTheirRoundWidthBesideAnUnsureBest)
{
    int32_t offered = 0;
    int32_t pictures = 0;
    for (const int32_t width : {96, 128, 160})
        for (uint32_t seed = 0; seed < 4; ++seed, ++pictures) {
            const std::vector<WidthCandidate> widths =
                SuggestWidths(DitheredShading(width, 64, seed).ByteLayout(), LAYOUT_BYTE, 3);
            offered += std::any_of(widths.begin(), widths.end(),
                                   [width](const WidthCandidate& c) { return c.width == width; });
            // An alternative moved up must not leave a likelier width shown below it.
            EXPECT_TRUE(std::is_sorted(widths.begin(), widths.end(),
                                       [](const WidthCandidate& a, const WidthCandidate& b) { return a.score > b.score; }))
                << width << ", seed " << seed;
        }
    // The slants and band seams alone offer 6 of the 12.
    EXPECT_GE(offered, 9) << "of " << pictures;
}

// A small logo taken whole, one to three bands tall, has few seams or none to read its width by:
// the width that cuts the span into whole bands is among those offered.
TEST(SuggestWidths, ShortSpanIsOfferedTheWidthOfItsWholeBands)
{
    struct Case {
        int32_t width, height, layout;
    };
    for (const Case& c : {Case{48, 8, LAYOUT_BYTE}, Case{84, 16, LAYOUT_BYTE}, Case{64, 24, LAYOUT_BYTE},
                          Case{48, 12, LAYOUT_PACKED}}) {
        const Drawing d = Screen(c.width, c.height, 0);
        const std::vector<uint8_t> bytes = c.layout == LAYOUT_BYTE ? d.ByteLayout() : d.PackedLayout();
        const std::vector<WidthCandidate> widths = SuggestWidths(bytes, c.layout, 3);
        EXPECT_TRUE(std::any_of(widths.begin(), widths.end(), [&](const WidthCandidate& w) { return w.width == c.width; }))
            << c.width << " x " << c.height;
        EXPECT_TRUE(std::is_sorted(widths.begin(), widths.end(),
                                   [](const WidthCandidate& a, const WidthCandidate& b) { return a.score > b.score; }));
    }
}

// Dithered pictures of widths that are no multiple of 8 read a few cells off; taken whole, they
// fill their span with whole bands at their own width only.
TEST(SuggestWidths, DitheredPictureTakenWholeIsOfferedTheWidthOfItsBands)
{
    int32_t offered = 0;
    int32_t pictures = 0;
    for (const int32_t width : {84, 100, 116, 140})
        for (uint32_t seed = 0; seed < 4; ++seed, ++pictures) {
            const std::vector<WidthCandidate> widths =
                SuggestWidths(DitheredShading(width, 64, seed).ByteLayout(), LAYOUT_BYTE, 3);
            offered += std::any_of(widths.begin(), widths.end(),
                                   [width](const WidthCandidate& c) { return c.width == width; });
        }
    // The seams and the round widths alone offer 5 of the 16.
    EXPECT_GE(offered, 10) << "of " << pictures;
}

// Taken whole, a dithered picture fills its span with whole bands at its own width only, while
// its seams may read best a cell or two beside it: that width leads.
TEST(SuggestWidths, DitheredPictureTakenWholeLeadsWithTheWidthOfItsBands)
{
    int32_t led = 0;
    int32_t pictures = 0;
    for (const int32_t width : {40, 64, 84, 96, 128})
        for (uint32_t seed = 0; seed < 4; ++seed, ++pictures) {
            const std::vector<WidthCandidate> widths =
                SuggestWidths(DitheredShading(width, 32, seed).ByteLayout(), LAYOUT_BYTE, 3);
            led += !widths.empty() && widths[0].width == width;
        }
    // The seams alone lead with it for 2 of the 20.
    EXPECT_GE(led, 14) << "of " << pictures;
}

// Noisy shading through error diffusion, which sets about every other pixel in mid tones:
// neighbouring rows there alternate, so at the picture's width its seams disagree more than a cell
// beside it, while rows two apart agree.
Drawing DiffusedShading(int32_t width, int32_t height, uint32_t seed)
{
    std::vector<double> shade(size_t(width) * height);
    uint32_t noise = seed;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            shade[size_t(y) * width + x] =
                0.5 + 0.3 * std::sin(x / 17.0 + seed) * std::cos(y / 11.0) + 0.4 * ((noise >> 8 & 0xFFFF) / 65536.0 - 0.5);
        }
    return Diffused(shade, width, height);
}

TEST(SuggestWidths, DiffusedShadingIsOfferedItsWidth)
{
    int32_t offered = 0;
    int32_t pictures = 0;
    for (const int32_t width : {96, 128, 160, 192})
        for (uint32_t seed = 0; seed < 16; ++seed, ++pictures) {
            const Drawing d = DiffusedShading(width, 48, seed);
            const int32_t layout = seed % 2 ? LAYOUT_PACKED : LAYOUT_BYTE;
            const std::vector<WidthCandidate> widths =
                SuggestWidths(layout == LAYOUT_BYTE ? d.ByteLayout() : d.PackedLayout(), layout, 3);
            offered += std::any_of(widths.begin(), widths.end(),
                                   [width](const WidthCandidate& c) { return c.width == width; });
        }
    // The seams of neighbouring rows and the other alternatives alone offer 40 of the 64.
    EXPECT_GE(offered, 42) << "of " << pictures;
}

TEST(SuggestWidths, NothingForLayoutsThatDrawNothingOrNoBytes)
{
    EXPECT_TRUE(SuggestWidths(Screen(84, 48, 0).ByteLayout(), LAYOUT_COUNT, 5).empty());
    EXPECT_TRUE(SuggestWidths({}, LAYOUT_BYTE, 5).empty());
    EXPECT_TRUE(SuggestWidths(std::vector<uint8_t>(4096, 0), LAYOUT_BYTE, 5).empty());
    EXPECT_TRUE(SuggestWidths(std::vector<uint8_t>(48, 0), LAYOUT_BYTE, 5).empty());
}

TEST(FindRegions, PictureAmongCode)
{
    const std::vector<uint8_t> code = Code();
    const std::vector<uint8_t> picture = Screen(84, 48, 0).ByteLayout();
    const std::vector<uint8_t> dump = Joined({code, picture, code});
    const std::vector<FoundRegion> regions = Find(dump);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].width, 84);
    EXPECT_EQ(regions[0].layout, LAYOUT_BYTE);
    EXPECT_EQ(regions[0].kind, RegionKind::Image);
    EXPECT_GT(Covered(regions[0], int32_t(code.size()), int32_t(picture.size())), 0.8);
    EXPECT_LT(regions[0].length, int32_t(picture.size()) * 5 / 4);
}

// Logos of four bands alone among code: windows over the whole graphic run hold too
// many other bytes beside them.
TEST(FindRegions, SmallLogoAmongCode)
{
    for (const auto& [width, height, variant] : {std::tuple{48, 32, 0}, std::tuple{48, 32, 1}}) {
        const std::vector<uint8_t> logo = Screen(width, height, variant).ByteLayout();
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        ExpectFoundAlone(logo, width, 0.7);
    }
}

// A few records of 48 bytes whose fields repeat from one record to the next, each byte's top
// and bottom bits alike: their seams join at the record's length as a logo's do, but a picture's
// bands hold other rows, not the same bytes again.
TEST(FindRegions, FewRecordsThatRepeatTheirFieldsAreNoLogo)
{
    constexpr uint8_t FIELDS[] = {0x00, 0x81, 0xC3, 0xE7, 0xFF, 0x3C, 0x18, 0x7E};
    std::vector<uint8_t> record;
    for (uint32_t run = 0; record.size() < 48; ++run)
        record.insert(record.end(), 3 + run * 5 % 4, FIELDS[run * 3 % std::size(FIELDS)]);
    record.resize(48);
    std::vector<uint8_t> records;
    for (uint8_t r = 0; r < 5; ++r) {
        record[0] = static_cast<uint8_t>(0x11 * r);
        records.insert(records.end(), record.begin(), record.end());
    }
    const std::vector<uint8_t> code = Code();
    EXPECT_TRUE(Find(Joined({code, records, code})).empty());
}

// Logos of 4 and 5 bands 32 wide: read as wide as half their bytes, a single seam correlates
// nearly as well as their own three or four do; the widths away from theirs are judged on two.
TEST(FindRegions, SmallLogoAgainstWidthsOfOneSeam)
{
    for (const auto& [height, variant] : {std::tuple{32, 2}, std::tuple{40, 1}}) {
        SCOPED_TRACE(std::to_string(height) + " rows, variant " + std::to_string(variant));
        ExpectFoundAlone(Screen(32, height, variant).ByteLayout(), 32, 0.7);
    }
}

// Silhouettes of 4 bands, alone among code or between pictures of other widths, whose seams slant
// so that they read best a cell off their width, whose window reads nearly as well where it holds
// a single seam, or that grow on into the bytes beside them and read as no picture whole: each is
// found at its own width, over most of it.
TEST(FindRegions, SmallLogosAloneOrBetweenPictures)
{
    struct Case {
        const char* name;
        void (*draw)(Drawing&);
        bool between;
    };
    const Case cases[] = {
        {"slants a cell off", [](Drawing& d) { d.Disc(8, 17, 6), d.Disc(6, 26, 3), d.Line(3, 0, 30, 2); }, false},
        {"one seam at half its bytes",
         [](Drawing& d) { d.Ring(12, 12, 8), d.Line(24, 28, 26, 10), d.Line(3, 2, 31, 13); }, false},
        {"grows into the code", [](Drawing& d) { d.Disc(0, 15, 7), d.Ring(28, 27, 5), d.Line(1, 16, 30, 25); }, false},
        {"grows into its neighbours",
         [](Drawing& d) { d.Ring(10, 20, 15), d.Line(16, 10, 15, 13), d.Line(3, 1, 30, 30); }, true},
    };
    Drawing before(96, 24), after(56, 24);
    before.Disc(95, 18, 4);
    before.Disc(10, 18, 12);
    before.Line(3, 16, 93, 19);
    after.Disc(8, 8, 4);
    after.Line(1, 5, 55, 10);
    const std::vector<uint8_t> code = Code();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d(32, 32);
        c.draw(d);
        const std::vector<uint8_t> logo = d.ByteLayout();
        const std::vector<uint8_t> first = c.between ? before.ByteLayout() : std::vector<uint8_t>{};
        const std::vector<uint8_t> dump =
            Joined({code, first, logo, c.between ? after.ByteLayout() : std::vector<uint8_t>{}, code});
        EXPECT_TRUE(FoundAt(Find(dump), 32, int32_t(code.size() + first.size()), logo.size()));
    }
}

// A skyline of 4 bands whose roofs all lie at the fifth row of a band: a silhouette of the bytes
// 0x00, 0xFF and 0xF0 only.
Drawing Skyline(int32_t width, uint32_t seed)
{
    Drawing d(width, 32);
    uint32_t noise = seed;
    for (int32_t x = 0; x < width;) {
        noise = noise * 1664525u + 1013904223u;
        const int32_t run = 2 + int32_t(noise >> 20) % 6;
        const int32_t roof = 4 + 8 * int32_t(noise >> 12 & 3);
        for (int32_t column = x; column < std::min(width, x + run); ++column)
            for (int32_t y = roof; y < 32; ++y)
                d.Set(column, y);
        x += run;
    }
    return d;
}

// A disc hatched with stripes two rows high beside a ring and a slanted line, 4 bands high: the
// stripes' bytes change down the column three times each, as an edge's do not.
Drawing HatchedLogo(int32_t width, int32_t variant)
{
    Drawing d(width, 32);
    const int32_t r = 6 + variant % 5;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t dx = x - width / 3, dy = y - 16;
            if (dx * dx + dy * dy < r * r && (y + variant) % 4 < 2)
                d.Set(x, y);
        }
    d.Ring(2 * width / 3, 12 + variant % 3, 6 + variant % 4);
    d.Line(0, 2 + variant, width - 1, 28 - variant);
    return d;
}

// Small logos among code that look drawn only as a small picture may: a silhouette of three byte
// values, hatched discs whose bytes change down the column more often than a larger picture's,
// and a logo whose window stands out by less than a larger window must; each is found at its
// width.
TEST(FindRegions, SmallLogosOfFewByteValuesOrFineHatching)
{
    const std::vector<uint8_t> code = Code();
    const std::tuple<const char*, Drawing, int32_t> cases[] = {
        {"skyline of 3 byte values", Skyline(48, 470), 48},
        {"hatched, 32 wide", HatchedLogo(32, 5), 32},
        {"hatched, 40 wide", HatchedLogo(40, 7), 40},
        {"window stands out by little", HatchedLogo(64, 0), 64},
    };
    for (const auto& [name, drawing, width] : cases) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> logo = drawing.ByteLayout();
        EXPECT_TRUE(FoundAt(Find(Joined({code, logo, code})), width, int32_t(code.size()), logo.size()));
    }
}

// Records of 32 bytes as a table of numbers in a data section holds them: zero fields, a field
// that counts down, fixed exponents and random digits. Their seams join at 32 and 33 or at twice
// that, but where their bytes are not blank their bits change down the column as random ones do.
TEST(FindRegions, FewRecordsOfRandomDigitsAreNoLogo)
{
    for (const uint32_t seed : {2u, 11u, 14u}) {
        SCOPED_TRACE(seed);
        constexpr int32_t RECORDS = 6, BYTES = 32;
        const std::vector<uint8_t> digits = RandomBytes(RECORDS * BYTES, seed);
        std::vector<uint8_t> table(RECORDS * BYTES, 0);
        for (int32_t r = 0; r < RECORDS; ++r) {
            uint8_t* record = &table[r * BYTES];
            for (const int32_t k : {0, 1, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 31})
                record[k] = digits[r * BYTES + k];
            record[19] &= 0xF0;
            record[7] = static_cast<uint8_t>(0xA0 - 0x20 * r);
            record[8] = 0xE9;
            record[9] = record[25] = 0x3F;
        }
        const std::vector<uint8_t> code = Code();
        EXPECT_TRUE(Find(Joined({code, table, code})).empty());
    }
}

// Hills in silhouette under a slanted roof: their plain areas and long edges continue a few
// cells off the picture's width too, and farther off in a wide screen, which does not make the
// width less sure.
TEST(FindRegions, WideSilhouetteOfPlainAreas)
{
    for (const auto& [width, hills] :
         {std::tuple{128, 3}, std::tuple{176, 3}, std::tuple{192, 3}, std::tuple{200, 6}, std::tuple{240, 3}}) {
        constexpr int32_t height = 80;
        Drawing d(width, height);
        for (int32_t k = 0; k < hills; ++k)
            d.Disc(width * (2 * k + 1) / (2 * hills), height - 1 + k % 2 * height / 4, height * 2 / 3);
        for (int32_t y = 0; y < height / 4; ++y)
            d.Line(width / 2 + y, y, width - 1, y + hills - 3);
        const std::vector<uint8_t> picture = d.ByteLayout();
        SCOPED_TRACE(width);
        ExpectFoundAlone(picture, width, 0.7);
    }
}

// A silhouette of discs under a slant: its plain areas continue at rows of a few cells too,
// which says nothing against the logo's own width.
TEST(FindRegions, SilhouetteLogoAgainstNarrowRows)
{
    constexpr int32_t size = 32;
    Drawing d(size, size);
    d.Disc(size / 2, size / 2, size / 2 - 3);
    d.Disc(size / 4, size - 4, size / 4 + 2);
    d.Line(0, 2, size - 1, size - 3);
    const std::vector<uint8_t> logo = d.ByteLayout();
    ExpectFoundAlone(logo, size, 0.9);
}

// Silhouettes whose seams slant so that a cell off reads as well: the multiple of 8 next to it,
// as display rows mostly are, is the width.
TEST(FindRegions, SilhouetteReadAtTheRoundWidthBesideIt)
{
    for (const auto& [size, variant] : {std::tuple{48, 2}, std::tuple{48, 3}, std::tuple{64, 0}}) {
        Drawing d(size, size);
        d.Disc(size / 2, size / 2, size / 2 - 1 - variant);
        d.Disc(size / 4, size - 4, size / 4 + variant);
        d.Line(0, variant, size - 1, size - 1 - variant);
        const std::vector<uint8_t> picture = d.ByteLayout();
        SCOPED_TRACE(size);
        ExpectFoundAlone(picture, size, 0.9);
    }
}

// A screen sprinkled with lone pixels in its empty areas, 7 % of its ink, as a dithered grey
// has them: it still looks drawn.
TEST(FindRegions, ScreenWithLonePixels)
{
    for (const auto& [width, variant] : {std::tuple{96, 0}, std::tuple{96, 2}, std::tuple{128, 1}}) {
        constexpr int32_t height = 48;
        Drawing d = Screen(width, height, variant);
        int32_t ink = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ink += d.At(x, y);
        const int32_t lone = ink * 70 / 930;
        int32_t added = 0;
        for (int32_t y = 2; y < height - 2 && added < lone; y += 3)
            for (int32_t x = 2; x < width - 2 && added < lone; x += 3) {
                bool empty = true;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx)
                        empty = empty && !d.At(x + dx, y + dy);
                if (empty) {
                    d.Set(x, y);
                    ++added;
                }
            }
        const std::vector<uint8_t> picture = d.ByteLayout();
        SCOPED_TRACE(width);
        ExpectFoundAlone(picture, width, 0.8);
    }
}

// Screens of solid areas with straight edges, a bar chart and a wallpaper cut to blocks: their
// edges flip whole bytes from empty to full, with few bytes of strokes beside them. They change
// their rows in runs, as drawings do.
TEST(FindRegions, ScreenOfSolidAreas)
{
    constexpr int32_t width = 160, height = 40;
    Drawing bars(width, height);
    for (int32_t x = 4, k = 0; x + 8 < width; x += 9 + k % 3, ++k)
        for (int32_t y = height - 1; y >= k * 3 % (height / 8) * 8; --y)
            bars.Line(x, y, x + 5 + k % 4, y);
    bars.Ring(width / 2, height / 2, 5);
    Drawing blocks(width, height);
    for (int32_t y = 0; y < height; ++y)
        blocks.Line(24, y, 54, y);
    for (int32_t y = 8; y < height; ++y)
        blocks.Line(64, y, width - 20, y);
    for (int32_t y = 0; y < height - 8; ++y)
        blocks.Line(width - 8, y, width - 1, y);
    blocks.Line(56, 2, 62, height - 3);
    blocks.Line(width - 18, height - 4, width - 10, 3);
    for (const Drawing* drawing : {&bars, &blocks}) {
        const std::vector<uint8_t> picture = drawing->ByteLayout();
        SCOPED_TRACE(drawing == &bars ? "bars" : "blocks");
        ExpectFoundAlone(picture, width, 0.8);
    }
}

TEST(FindRegions, PicturesOfDifferentWidthsBackToBack)
{
    const std::vector<uint8_t> code = Code();
    const std::vector<uint8_t> first = Screen(64, 40, 0).ByteLayout();
    const std::vector<uint8_t> second = Screen(128, 48, 2).ByteLayout();
    const std::vector<FoundRegion> regions = Find(Joined({code, first, second, code}));
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].width, 64);
    EXPECT_EQ(regions[1].width, 128);
    EXPECT_GT(Covered(regions[0], int32_t(code.size()), int32_t(first.size())), 0.7);
    EXPECT_GT(Covered(regions[1], int32_t(code.size() + first.size()), int32_t(second.size())), 0.7);
}

// A narrow picture with a wider one behind it: a window over both reads best at the double of
// the first one's width, and the grown picture at its own.
TEST(FindRegions, NarrowPictureBeforeOneTwiceAsWideKeepsItsWidth)
{
    const std::vector<uint8_t> code = Code();
    const std::vector<uint8_t> narrow = Screen(32, 80, 0).ByteLayout();
    const std::vector<FoundRegion> regions = Find(Joined({code, narrow, Screen(64, 24, 1).ByteLayout(), code}));
    ASSERT_FALSE(regions.empty());
    EXPECT_EQ(regions[0].width, 32);
    EXPECT_GT(Covered(regions[0], int32_t(code.size()), int32_t(narrow.size())), 0.7);
}

// A small logo right behind a wide picture: the wide one, grown first, reaches a band into the
// logo and gives it back when the logo grows at its own width.
TEST(FindRegions, SmallLogoBehindAWidePicture)
{
    const std::vector<uint8_t> code = Code();
    for (const auto& [wide, small, variant] :
         {std::tuple{128, 48, 0}, std::tuple{160, 40, 2}, std::tuple{200, 32, 0}}) {
        const std::vector<uint8_t> first = Screen(wide, 48, variant).ByteLayout();
        const std::vector<uint8_t> logo = Screen(small, 32, variant).ByteLayout();
        const std::vector<FoundRegion> regions = Find(Joined({code, first, logo, code}));
        ASSERT_EQ(regions.size(), 2u) << wide << " and " << small;
        EXPECT_EQ(regions[0].width, wide);
        EXPECT_EQ(regions[1].width, small);
        EXPECT_GT(Covered(regions[0], int32_t(code.size()), int32_t(first.size())), 0.9) << wide;
        EXPECT_GT(Covered(regions[1], int32_t(code.size() + first.size()), int32_t(logo.size())), 0.7) << small;
    }
}

// A logo behind a header, between runs of padding of the other value than its empty rows that
// end a few bytes into a band: the seams into the padding join, but the padding does not belong to
// the logo, and the region lies mostly in the logo.
TEST(FindRegions, SmallLogoBetweenPaddingOfTheOtherValue)
{
    const std::vector<uint8_t> code = Code();
    for (const auto& [width, paper, skew] : {std::tuple{48, 0x00, 0}, std::tuple{48, 0x00, 12},
                                               std::tuple{48, 0xFF, 6}, std::tuple{48, 0xFF, 21},
                                               std::tuple{64, 0xFF, 30}}) {
        Drawing d(width, 32);
        d.Disc(width / 2, 16, 9);
        d.Ring(width / 2, 16, 14);
        d.Line(1, 30, width - 2, 28);
        std::vector<uint8_t> logo = d.ByteLayout();
        for (uint8_t& b : logo)
            b = uint8_t(b ^ paper);
        const std::vector<uint8_t> before(size_t(2000 + skew), uint8_t(~paper)), after(900, uint8_t(~paper));
        std::vector<uint8_t> header(6, uint8_t(paper));
        header.insert(header.end(), {uint8_t(width), 0, 32, 0});
        const std::vector<FoundRegion> regions = Find(Joined({code, before, header, logo, after, code}));
        const std::string name = std::to_string(width) + " " + std::to_string(paper) + " " + std::to_string(skew);
        ASSERT_EQ(regions.size(), 1u) << name;
        EXPECT_EQ(regions[0].width, width) << name;
        const int32_t at = int32_t(code.size() + before.size() + header.size()), length = int32_t(logo.size());
        EXPECT_GT(Covered(regions[0], at, length), 0.7) << name;
        EXPECT_GE(3 * Covered(regions[0], at, length) * length, 2 * regions[0].length) << name;
    }
}

// Wide screens of large filled areas: read at three times their width, the areas continue
// across three bands side by side nearly as well as the rows do at the width. Read at half
// their width, the areas continue too, and better still at the double of that.
TEST(FindRegions, WideScreenOfLargePlainAreas)
{
    for (const auto& [width, height, variant] : {std::tuple{160, 80, 0}, std::tuple{160, 80, 3}, std::tuple{200, 80, 1},
                                                 std::tuple{160, 48, 3}, std::tuple{200, 64, 0}}) {
        Drawing d(width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if ((x > width / 8 && x < width / 2 && y > 2 + variant) ||
                    (x > width * 5 / 8 && y > height / 3 && y < height - 4 + variant))
                    d.Set(x, y);
        d.Ring(width / 4, height / 2, height / 4);
        d.Line(width / 2, 0, width - 1, height / 3 + variant);
        const std::vector<uint8_t> picture = d.ByteLayout();
        SCOPED_TRACE(width);
        ExpectFoundAlone(picture, width, 0.9);
    }
}

// A line of words and a ring in the sky over the slow rim of a planet: the sky and the planet
// continue across bands at widths several cells beyond the reach of its edges' slants, nearly as
// well as the rows do at the width; off those plain areas only the width reads on.
Drawing PlanetsRim(int32_t width, int32_t height, int32_t variant)
{
    Drawing d(width, height);
    const int64_t r = width * (3 + variant) / 4, cx = width / 2 + variant * 7, cy = height / 2 + r;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                d.Set(x, y);
    for (int32_t x = 8; x + 5 < width - 8; x += 7 + variant)
        for (int32_t y = 6; y < 10; ++y)
            d.Line(x, y, x + 4, y);
    d.Ring(width - 20, 14, 8);
    return d;
}

TEST(FindRegions, ScreenOverAPlanetsRim)
{
    for (const auto& [width, height, variant] :
         {std::tuple{96, 64, 2}, std::tuple{122, 64, 3}, std::tuple{200, 80, 0}, std::tuple{240, 80, 0}}) {
        const std::vector<uint8_t> picture = PlanetsRim(width, height, variant).ByteLayout();
        SCOPED_TRACE(width);
        ExpectFoundAlone(picture, width, 0.9);
    }
}

// A screen of the rim three bands tall stands out less, below the limit of narrower pictures:
// as wide as a screen, it is kept all the same.
TEST(FindRegions, ShortScreenOverAPlanetsRim)
{
    for (const int32_t variant : {0, 2}) {
        const std::vector<uint8_t> picture = PlanetsRim(72, 24, variant).ByteLayout();
        SCOPED_TRACE(variant);
        ExpectFoundAlone(picture, 72, 0.8);
    }
}

// The windows over a tall screen's sky and planet read its width a few cells off as nearly as
// well as the width itself, as the grown screen does: they seed it all the same.
TEST(FindRegions, TallScreenOverAPlanetsRim)
{
    for (const auto& [width, cover] : {std::pair{200, 0.9}, std::pair{240, 0.6}}) {
        const std::vector<uint8_t> picture = PlanetsRim(width, 128, 0).ByteLayout();
        SCOPED_TRACE(width);
        ExpectFoundAlone(picture, width, cover);
    }
}

// Records of sparse data two rows long, a pair of fields one row apart that moves from record to
// record: each record meets itself at one seam, as a picture of two bands does, and joins no
// other.
TEST(FindRegions, SparseRecordsOfTwoRowsAreNoPictures)
{
    for (const auto& [row, count] : {std::pair{72, 24}, std::pair{88, 12}}) {
        std::vector<uint8_t> table;
        for (int32_t k = 0; k < count; ++k) {
            std::vector<uint8_t> record(2 * size_t(row), 0);
            const size_t at = size_t(k * 49 % (row - 2));
            record[at] = uint8_t(0x8C + k % 4);
            record[at + 1] = 0x8E;
            record[at + row] = uint8_t(0x31 + k);
            record[at + row + 1] = 0x01;
            table.insert(table.end(), record.begin(), record.end());
        }
        EXPECT_TRUE(Find(Joined({Code(), table, Code()})).empty()) << row;
    }
}

// A few good glyphs before a broken one open a run that the broken one closes; from five on they
// outweigh it and the table starts with them.
TEST(FindGlyphTables, GoodGlyphsBeforeABrokenOneJoinTheTableFromFive)
{
    constexpr int32_t PITCH = 6;
    constexpr size_t PADDING = 64;
    for (const int32_t layout : {LAYOUT_BYTE, LAYOUT_PACKED})
        for (const size_t good : {3, 4, 5}) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << ", " << good << " good glyphs");
            const std::vector<uint8_t> font = LetterFont(PITCH, layout == LAYOUT_BYTE ? 8 : 12, layout);
            const size_t glyph = layout == LAYOUT_BYTE ? PITCH : PITCH / 2 * 3;
            std::vector<uint8_t> bytes(PADDING, 0);
            bytes.insert(bytes.end(), font.end() - static_cast<ptrdiff_t>(good * glyph), font.end());
            bytes.insert(bytes.end(), glyph, 0x5A);
            bytes.insert(bytes.end(), font.begin(), font.end());
            bytes.insert(bytes.end(), PADDING, 0);
            const std::vector<GlyphTable> tables = FindGlyphTables(bytes, {});
            ASSERT_EQ(tables.size(), 1u);
            EXPECT_EQ(tables[0].begin, good < 5 ? PADDING + (good + 1) * glyph : PADDING);
            EXPECT_EQ(tables[0].end, bytes.size() - PADDING);
            EXPECT_EQ(tables[0].pitch, PITCH);
            EXPECT_EQ(tables[0].layout, layout);
        }
}

// The glyphs of all first columns of a pitch are read side by side: a table is found from any
// of them, and up to the last byte, where fewer columns are left than the side-by-side reading
// takes.
TEST(FindGlyphTables, TableInEveryFirstColumnUpToTheLastByte)
{
    constexpr int32_t PITCH = 6;
    for (const int32_t layout : {LAYOUT_BYTE, LAYOUT_PACKED}) {
        const std::vector<uint8_t> font = LetterFont(PITCH, layout == LAYOUT_BYTE ? 8 : 12, layout);
        for (size_t lead = 0; lead < 20; ++lead) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << ", " << lead << " bytes before");
            std::vector<uint8_t> bytes(lead, 0x5A);
            bytes.insert(bytes.end(), font.begin(), font.end());
            const std::vector<GlyphTable> tables = FindGlyphTables(bytes, {});
            ASSERT_EQ(tables.size(), 1u);
            EXPECT_EQ(tables[0].begin, lead);
            EXPECT_EQ(tables[0].end, bytes.size());
            EXPECT_EQ(tables[0].pitch, PITCH);
        }
    }
}

TEST(FindRegions, TallFontNextToPadding)
{
    const std::vector<uint8_t> font = TallFont();
    const std::vector<uint8_t> dump = Joined({Code(), font, std::vector<uint8_t>(4096, 0x00)});
    const std::vector<FoundRegion> regions = Find(dump);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].kind, RegionKind::Font);
    EXPECT_EQ(regions[0].width, 8);
    EXPECT_GT(Covered(regions[0], int32_t(dump.size() - 4096 - font.size()), int32_t(font.size())), 0.7);
    // Empty bands at the end may be taken as the font's margin, half the font at most.
    EXPECT_LE(regions[0].offset + regions[0].length, int32_t(dump.size() - 4096 + font.size() / 2));
}

// A mostly blank screen: a drawing of five bands above as many empty ones, which are the
// screen's own and count towards it, half the drawing at most.
TEST(FindRegions, MostlyBlankScreenTakesItsEmptyBands)
{
    const std::vector<uint8_t> code = Code();
    const std::vector<uint8_t> drawing = Screen(64, 40, 0).ByteLayout();
    const std::vector<uint8_t> empty(drawing.size(), 0x00);
    const std::vector<FoundRegion> regions = Find(Joined({code, drawing, empty, code}));
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].width, 64);
    EXPECT_GE(Covered(regions[0], int32_t(code.size()), int32_t(drawing.size() + empty.size())), 0.5);
    EXPECT_LE(regions[0].offset + regions[0].length, int32_t(code.size() + drawing.size() + empty.size()));
}

// A mostly blank screen as small displays show one: a word at the top and an outlined icon
// further down, empty bands between and under them.
Drawing SparseScreen(int32_t width, int32_t height, int32_t iconTop)
{
    Drawing d(width, height);
    for (int32_t x = 34, k = 0; k < 7; x += 8, ++k)
        for (int32_t thick = 0; thick < 2; ++thick) {
            d.Line(x + thick, 4, x + thick, 15);
            d.Line(x, 4 + thick, x + 5, 4 + thick + k % 2);
            d.Line(x, 9 + k % 3, x + 4, 9 + thick);
            if (k % 2)
                d.Line(x + 5 - thick, 4, x + 5 - thick, 15);
            d.Line(x, 15 - thick, x + 5, 15 - thick);
        }
    d.Frame(4, iconTop, 27, iconTop + 23);
    d.Line(4, iconTop, 27, iconTop + 23);
    d.Ring(16, iconTop + 12, 8);
    d.Disc(16, iconTop + 12, 3);
    return d;
}

// Its pieces lie further apart than blank seams carry a drawing, or the icon starts in the band
// under the word, whose last row meets the icon's empty top row: they are taken together, with
// the empty bands under them, not one piece alone with a margin of half its size. The word
// starts right after the machine code before the screen.
TEST(FindRegions, MostlyBlankScreenWithItsPiecesFarApart)
{
    for (const auto& [width, height, iconTop] : {std::tuple{160, 96, 40}, std::tuple{240, 96, 40}, std::tuple{240, 80, 16}}) {
        const std::vector<uint8_t> picture = SparseScreen(width, height, iconTop).ByteLayout();
        SCOPED_TRACE(width);
        ExpectFoundAlone(picture, width, 0.5);
    }
}

// A screen of six or eight bands whose word and icon share its first bands: letters beside
// letters make narrow rows read as well as the screen's in every window over it, but among wide
// rows the screen's width stands out.
TEST(FindRegions, MostlyBlankScreenWhoseWordReadsOnAtNarrowRows)
{
    for (const int32_t height : {48, 64}) {
        SCOPED_TRACE(height);
        ExpectFoundAlone(SparseScreen(128, height, 16).ByteLayout(), 128, 0.5);
    }
}

// A logo of four bands behind padding: seams pooled a few at a time join on its ink and carry
// empty bands beside it, which are margin, taken up to half the drawing, not drawing to judge.
TEST(FindRegions, LogoBehindPaddingTakesHalfItsDrawingAsMargin)
{
    const std::vector<uint8_t> code = Code();
    const std::vector<uint8_t> padding(256, 0x00);
    const std::vector<uint8_t> logo = Screen(32, 32, 0).ByteLayout();
    const std::vector<FoundRegion> regions = Find(Joined({code, padding, logo, code}));
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].width, 32);
    EXPECT_GE(regions[0].offset, int32_t(code.size() + padding.size() - logo.size() / 2));
    EXPECT_GE(Covered(regions[0], int32_t(code.size() + padding.size()), int32_t(logo.size())), 0.5);
}

// A logo of four bands between pictures of other widths, in a cluster too long for logo windows
// all over it: the wider picture before it grows over it, and logo windows over that picture's
// end find the logo there, which it then gives up.
TEST(FindRegions, SmallLogoAtTheEndOfAPictureInALongCluster)
{
    const std::vector<uint8_t> code = Code();
    const std::vector<uint8_t> first = Screen(240, 128, 0).ByteLayout(), wide = Screen(160, 64, 1).ByteLayout();
    const std::vector<uint8_t> logo = Screen(32, 32, 1).ByteLayout();
    const std::vector<FoundRegion> regions =
        Find(Joined({code, first, wide, logo, Screen(96, 48, 1).ByteLayout(), code}));
    const int32_t wideAt = int32_t(code.size() + first.size()), logoAt = wideAt + int32_t(wide.size());
    EXPECT_TRUE(FoundAt(regions, 160, wideAt, wide.size()));
    EXPECT_TRUE(FoundAt(regions, 32, logoAt, logo.size()));
}

// A faint outline as wide as a small screen, of four bands, between pictures of other widths:
// windows over the picture's end that hold two or three of its bands find it, as a logo window
// does a narrow logo.
TEST(FindRegions, FaintSmallScreenBehindAWidePicture)
{
    const std::vector<uint8_t> code = Code();
    for (const auto& [wide, small, next, outline] :
         {std::tuple{160, 84, 64, 0}, std::tuple{200, 84, 64, 1}, std::tuple{200, 96, 128, 1}}) {
        Drawing d(small, 32);
        if (outline == 0) {
            d.Disc(16, 16, 10);
            d.Line(34, 10, small - 6, 10);
            d.Line(34, 20, small - 20, 20);
        } else {
            d.Ring(small / 2, 16, 12);
            d.Line(2, 30, small - 3, 30);
        }
        const std::vector<uint8_t> picture = Screen(wide, 48, 0).ByteLayout(), screen = d.ByteLayout();
        const std::vector<FoundRegion> regions = Find(Joined({code, picture, screen, Screen(next, 64, 2).ByteLayout(), code}));
        const std::string name = std::to_string(wide) + " " + std::to_string(small);
        EXPECT_TRUE(FoundAt(regions, wide, int32_t(code.size()), picture.size())) << name;
        EXPECT_TRUE(FoundAt(regions, small, int32_t(code.size() + picture.size()), screen.size())) << name;
    }
}

// A logo in front of a picture of twice its width, in a long cluster: the picture grows back
// over it, which reads it at double its width. A picture read well at half its width is none:
// the half rows beside each other are not its rows one above the other, so the logo that its
// head reads at half its width is cut out of it.
TEST(FindRegions, SmallLogoInFrontOfAPictureOfTwiceItsWidth)
{
    const std::vector<uint8_t> code = Code();
    const std::vector<uint8_t> before =
        Joined({Screen(240, 128, 0).ByteLayout(), DitheredShading(96, 64, 6).ByteLayout()});
    const std::vector<uint8_t> logo = Screen(48, 32, 1).ByteLayout(), wide = Screen(96, 48, 1).ByteLayout();
    const std::vector<FoundRegion> regions = Find(Joined({code, before, logo, wide, code}));
    const int32_t logoAt = int32_t(code.size() + before.size()), wideAt = logoAt + int32_t(logo.size());
    EXPECT_TRUE(FoundAt(regions, 48, logoAt, logo.size()));
    EXPECT_TRUE(FoundAt(regions, 96, wideAt, wide.size()));
}

// A mostly blank screen whose words and icon lie two and a half empty bands apart: one picture
// still.
TEST(FindRegions, MostlyBlankScreenWithItsPartsApart)
{
    constexpr int32_t width = 240, height = 80;
    Drawing d(width, height);
    for (int32_t x = 26, k = 0; k < 7; x += 8, ++k) {
        d.Line(x, 5, x, 13);
        d.Line(x + 1, 5, x + 1, 13);
        d.Line(x, 5, x + 5, 5 + k % 2);
        d.Line(x, 9 + k % 3, x + 4, 9);
        if (k % 2)
            d.Line(x + 5, 5, x + 5, 13);
        d.Line(x, 13, x + 5, 13);
    }
    d.Ring(12, 40, 8);
    d.Disc(12, 40, 3);
    const std::vector<uint8_t> picture = d.ByteLayout();
    ExpectFoundAlone(picture, width, 0.5);
}

// A screen of sixteen bands whose drawing is one line of text, the same letter over and over,
// and a small icon four empty bands under it: the letters' rows read on a letter off the
// screen's width nearly as well as at it, so the whole reads only faintly, but each piece reads
// at the screen's width, and the screen is taken whole.
TEST(FindRegions, MostlyBlankScreenOfOneLineOfRepeatedLetters)
{
    constexpr int32_t width = 192, height = 128, pitch = 16, iconTop = 48;
    Drawing d(width, height);
    for (int32_t x = 30; x + pitch < width - 4; x += pitch) {
        d.Line(x, 4, x, 13);
        d.Line(x, 5, x + 5, 5);
        d.Line(x + 5, 5, x + 5, 13);
        d.Line(x, 9, x + 5, 9);
        d.Line(x, 13, x + 5, 5);
    }
    d.Frame(4, iconTop, 15, iconTop + 13);
    d.Line(6, iconTop + 4, 13, iconTop + 4);
    d.Line(6, iconTop + 8, 11, iconTop + 8);
    ExpectFoundAlone(d.ByteLayout(), width, 0.8);
}

// A drawing of four bands with as many empty ones under it, for displays that light the clear
// bits and for those that light the set ones: it is judged by its drawing, not by its margin.
TEST(FindRegions, DrawingIsJudgedWithoutItsEmptyBands)
{
    for (const uint8_t fill : {0x00, 0xFF}) {
        const std::vector<uint8_t> code = Code();
        std::vector<uint8_t> drawing = Screen(96, 32, 1).ByteLayout();
        for (uint8_t& b : drawing)
            b = uint8_t(b ^ fill);
        const std::vector<uint8_t> empty(drawing.size(), fill);
        const std::vector<FoundRegion> regions = Find(Joined({code, drawing, empty, code}));
        ASSERT_EQ(regions.size(), 1u) << int(fill);
        EXPECT_EQ(regions[0].width, 96);
        EXPECT_GT(Covered(regions[0], int32_t(code.size()), int32_t(drawing.size() + empty.size())), 0.7);
    }
}

// A screen whose drawing fills the first three of its eight bands, for displays that light
// either bits: its empty bands up to the code after it are its own, more than half its drawing.
// Where the paper runs on as padding, it takes only half its drawing's bands of it.
TEST(FindRegions, ScreenTakesItsEmptyBandsUpToTheDataAfterThem)
{
    constexpr int32_t width = 96, height = 64;
    Drawing d(width, height);
    d.Frame(0, 0, width - 1, 23);
    d.Disc(12, 12, 8);
    d.Ring(width - 14, 12, 9);
    d.Line(26, 4, 60, 20);
    for (int32_t x = 30; x + 5 < width - 26; x += 7)
        for (int32_t y = 10; y < 14; ++y)
            d.Line(x, y, x + 4, y);
    for (const uint8_t fill : {0x00, 0xFF}) {
        SCOPED_TRACE(int(fill));
        const std::vector<uint8_t> code = Code();
        std::vector<uint8_t> picture = d.ByteLayout();
        for (uint8_t& b : picture)
            b = uint8_t(b ^ fill);
        const int32_t at = int32_t(code.size());
        const std::vector<FoundRegion> closed = Find(Joined({code, picture, code}));
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0].width, width);
        EXPECT_GT(Covered(closed[0], at, int32_t(picture.size())), 0.8);
        const std::vector<FoundRegion> open = Find(Joined({code, picture, std::vector<uint8_t>(2048, fill), code}));
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].width, width);
        EXPECT_LT(open[0].offset + open[0].length, at + int32_t(picture.size()) - width);
    }
}

// An inverted picture for a display that lights the clear bits: a band of nothing but two
// vertical lines parts its drawings, so the rows on either side are nearly all set. Their seams
// show no break, and the picture is one region.
TEST(FindRegions, InvertedPictureAcrossARowNearlyAllSet)
{
    constexpr int32_t width = 96, height = 40;
    for (int32_t variant = 0; variant < 3; ++variant) {
        Drawing d(width, height);
        d.Line(4, 0, 4, height - 1);
        d.Line(width / 3, 0, width / 3, height - 1);
        d.Disc(width / 2 + 8, 8, 7 - variant % 2);
        d.Line(8, 15, 28 + 2 * variant, 15);
        d.Ring(width - 12, 32, 6);
        for (int32_t x = width / 2; x + 5 < width; x += 7 + variant)
            for (int32_t y = 28; y < 36; ++y)
                d.Line(x, y, x + 4, y);
        std::vector<uint8_t> picture = d.ByteLayout();
        for (uint8_t& b : picture)
            b = uint8_t(~b);
        SCOPED_TRACE(variant);
        ExpectFoundAlone(picture, width, 0.9);
    }
}

TEST(FindRegions, PackedPictureIsFoundInItsLayout)
{
    const std::vector<uint8_t> picture = Screen(128, 48, 1).PackedLayout();
    ExpectFoundAlone(picture, 128, 0.7, LAYOUT_PACKED);
}

// Large shapes continue as well from a band to the band two below, which is how a packed
// picture's bytes meet at twice its width: a width that reads nearly as well as its double wins.
TEST(HalfWidthIfAsGood, TakesTheHalfOfAPackedDoubleThatReadsNearlyAsWell)
{
    struct Case {
        int32_t layout, width;
        double half, twice;
        int32_t expected;
    };
    for (const Case c : {Case{LAYOUT_PACKED, 480, 0.84, 0.98, 240}, Case{LAYOUT_PACKED, 480, 0.40, 0.98, 480},
                         Case{LAYOUT_BYTE, 480, 0.84, 0.98, 480}, Case{LAYOUT_PACKED, 482, 0.84, 0.98, 482},
                         Case{LAYOUT_PACKED, 40, 0.84, 0.98, 40}}) {
        std::vector<double> scores(c.width + 1, 0.0);
        scores[c.width / 2] = c.half;
        scores[c.width] = c.twice;
        SCOPED_TRACE(c.width);
        EXPECT_EQ(HalfWidthIfAsGood(scores, c.layout, c.width), c.expected);
    }
}

// Windows read the packed layout from each of the three bytes of a cell, and the phases whose
// cells' rows do not run on only after the others: the picture is found whichever byte its cells
// start on.
TEST(FindRegions, PackedPictureIsFoundAtEveryPhase)
{
    const std::vector<uint8_t> picture = Screen(128, 48, 1).PackedLayout();
    const std::vector<uint8_t> code = Code();
    for (const size_t shift : {1u, 2u}) {
        SCOPED_TRACE(shift);
        const std::vector<uint8_t> before(code.begin(), code.end() - static_cast<ptrdiff_t>(shift));
        const std::vector<FoundRegion> regions = Find(Joined({before, picture, code}));
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_EQ(regions[0].layout, LAYOUT_PACKED);
        EXPECT_EQ(regions[0].width, 128);
        EXPECT_GE(Covered(regions[0], int32_t(before.size()), int32_t(picture.size())), 0.7);
    }
}

// A dark ball of `radius` pixels with a highlight, dithered by error diffusion as photos made
// one-bit are.
Drawing DitheredBall(int32_t width, int32_t height, double radius)
{
    std::vector<double> grey(size_t(width) * height, 0.0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double dx = (x - width / 2) / radius, dy = (y - height / 2) / radius, r = dx * dx + dy * dy;
            const double hx = dx + 0.3, hy = dy + 0.4;
            grey[size_t(y) * width + x] =
                r <= 1 ? 0.85 + 0.3 * r - 0.3 * std::max(0.0, 1 - 4 * (hx * hx + hy * hy)) : 0.0;
        }
    Drawing d(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double old = grey[size_t(y) * width + x];
            if (old >= 0.5)
                d.Set(x, y);
            const double error = old - (old >= 0.5 ? 1.0 : 0.0);
            for (const auto& [dx, dy, share] :
                 {std::tuple{1, 0, 7}, std::tuple{-1, 1, 3}, std::tuple{0, 1, 5}, std::tuple{1, 1, 1}})
                if (x + dx >= 0 && x + dx < width && y + dy < height)
                    grey[size_t(y + dy) * width + x + dx] += error * share / 16.0;
        }
    return d;
}

// Its neighbouring rows disagree, so the byte layout reads no picture in it, and the packed
// reading needs no margin over that. A window over one of 3 or 4 packed bands reads nearly as
// well several cells off its width, where the dots of its rows meet others: a screen's window is
// judged against widths farther off.
TEST(FindRegions, DitheredPackedPictureIsFound)
{
    struct Case {
        int32_t width, height;
        double radius;
    };
    for (const Case& c : {Case{128, 72, 43}, Case{160, 96, 43}, Case{86, 36, 20}, Case{96, 36, 30},
                          Case{102, 48, 30}, Case{120, 36, 30}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ExpectFoundAlone(DitheredBall(c.width, c.height, c.radius).PackedLayout(), c.width, 0.7, LAYOUT_PACKED);
    }
}

// A bar chart on a packed display, for displays that light either bits: bars whole cells wide
// over a baseline, drawn with as few byte values as the bars have tops, fewer than a small logo
// shows. Larger than one, it is still a picture, without the machine code around it.
TEST(FindRegions, PackedBarChartOfFewByteValues)
{
    struct Case {
        int32_t width, height, phase;
        bool inverted;
    };
    for (const Case& c : {Case{96, 48, 0, false}, Case{128, 60, 6, true}}) {
        Drawing d(c.width, c.height);
        d.Line(0, c.height - 1, c.width - 1, c.height - 1);
        d.Line(0, 0, 0, c.height - 1);
        for (int32_t x = 4, bar = 0; x + 6 < c.width; x += 8, ++bar)
            for (int32_t y = 3 + (bar * 7 + c.phase) % (c.height - 8); y < c.height - 1; ++y)
                d.Line(x, y, x + 5, y);
        std::vector<uint8_t> picture = d.PackedLayout();
        if (c.inverted)
            for (uint8_t& b : picture)
                b = uint8_t(~b);
        SCOPED_TRACE(c.width);
        const std::vector<uint8_t> code = Code();
        const std::vector<FoundRegion> regions = Find(Joined({code, picture, code}));
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_EQ(regions[0].layout, LAYOUT_PACKED);
        EXPECT_EQ(regions[0].width, c.width);
        const double covered = Covered(regions[0], int32_t(code.size()), int32_t(picture.size()));
        EXPECT_GT(covered, 0.9);
        EXPECT_GT(covered * double(picture.size()) / regions[0].length, 0.9);
    }
}

// Outlines one pixel thin: a packed cell's top four rows of both columns share one byte, so a
// thin stroke there leaves lone bits in that byte that are no lone pixels of the drawing.
TEST(FindRegions, PackedOutlinesAreNoLonePixels)
{
    constexpr int32_t width = 96, height = 60;
    Drawing d(width, height);
    d.Frame(0, 0, width - 1, height - 1);
    for (int32_t r = 6; r < height / 2 - 2; r += 7)
        d.Ring(height / 2, height / 2, r);
    for (int32_t y = 4; y < height - 4; y += 5)
        d.Line(height + 4, y, width - 6, y + 2);
    ExpectFoundAlone(d.PackedLayout(), width, 0.7, LAYOUT_PACKED);
}

// Records of set and clear runs between two names continue at their length in the packed layout
// too, as 12 or 13 cells a row; packed pictures are wider.
TEST(FindRegions, NarrowRecordsAreNoPackedPicture)
{
    for (const int32_t ones : {16, 20, 24}) {
        const std::string name = "apply_temporal_filter_sse2";
        std::vector<uint8_t> table(name.begin(), name.end());
        for (int32_t i = 0; i < 4; ++i) {
            table.insert(table.end(), size_t(ones), 0xFF);
            table.insert(table.end(), size_t(36 - ones), 0x00);
        }
        table.insert(table.end(), name.begin(), name.end());
        for (const FoundRegion& region : Find(Joined({Code(), table, Code()})))
            EXPECT_NE(region.layout, LAYOUT_PACKED) << ones << ": " << region.width;
    }
}

// A font stored glyph after glyph reads as a table at a multiple of its pitch; records of plain
// data with a zero field at their length are no font.
// Filled shapes continue at widths a cell or two off nearly as well as at their own; a packed
// cell is two pixels wide, so those widths lie twice as many pixels off. The rows of a packed
// cell run on across its three bytes, a byte picture's inside each byte: each keeps its layout.
TEST(FindRegions, SilhouetteIsFoundInItsOwnLayout)
{
    struct Case {
        int32_t width, layout;
    };
    for (const Case& c : {Case{112, LAYOUT_PACKED}, Case{168, LAYOUT_BYTE}}) {
        Drawing d(c.width, 96);
        d.Disc(c.width / 2, 48, 40);
        d.Disc(c.width / 4, 30, 18);
        d.Frame(0, 0, c.width - 1, 95);
        const std::vector<uint8_t> picture = c.layout == LAYOUT_PACKED ? d.PackedLayout() : d.ByteLayout();
        SCOPED_TRACE(c.width);
        ExpectFoundAlone(picture, c.width, 0.7, c.layout);
    }
}

TEST(FindRegions, FontGlyphAfterGlyphBesideRecords)
{
    for (const auto& [layout, width, height] : {std::tuple{LAYOUT_BYTE, 6, 8}, std::tuple{LAYOUT_PACKED, 8, 12}}) {
        const std::vector<uint8_t> code = Code(), records = Records();
        const std::vector<uint8_t> font = LetterFont(width, height, layout);
        const std::vector<FoundRegion> regions = Find(Joined({code, font, records, code}));
        ASSERT_EQ(regions.size(), 1u) << "layout " << layout;
        EXPECT_EQ(regions[0].kind, RegionKind::Font);
        EXPECT_EQ(regions[0].layout, layout);
        EXPECT_EQ(regions[0].width % width, 0) << regions[0].width;
        EXPECT_GT(Covered(regions[0], int32_t(code.size()), int32_t(font.size())), 0.7);
        // A glyph's worth of the records may be taken in, no more.
        EXPECT_LT(Covered(regions[0], int32_t(code.size() + font.size()), int32_t(records.size())), 0.01);
    }
}

// Before a font, sparse records of its pitch: of every four one has a blank last byte, one
// not, two are empty. A table there is no longer mostly good glyphs: the font's starts after.
TEST(FindRegions, FontAfterSparseRecords)
{
    const std::vector<uint8_t> noise = RandomBytes(4096, 5);
    std::vector<uint8_t> sparse(6 * 4 * 12, 0x00);
    for (size_t r = 0; r < sparse.size(); r += 4 * 6)
        for (size_t i = 0; i < 11; ++i)
            sparse[r + i] = uint8_t(noise[r + i] | 1);
    const std::vector<uint8_t> code = Code(), font = LetterFont(6, 8, LAYOUT_BYTE);
    const std::vector<FoundRegion> regions = Find(Joined({code, sparse, font, code}));
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].kind, RegionKind::Font);
    EXPECT_GT(Covered(regions[0], int32_t(code.size() + sparse.size()), int32_t(font.size())), 0.7);
    // The last four records may be taken in, no more.
    EXPECT_GE(regions[0].offset, int32_t(code.size() + sparse.size()) - 4 * 6);
}

// After a font, sparse records of its pitch with a blank last byte: a glyph's worth of ink in
// every record would keep the run going, too little for a table, so the font keeps its own part.
TEST(FindRegions, FontBeforeSparseRecordsOfItsPitch)
{
    const std::vector<uint8_t> noise = RandomBytes(4096, 9);
    std::vector<uint8_t> sparse(8 * 160, 0x00);
    for (size_t r = 0; r < sparse.size(); r += 8)
        sparse[r + 1] = uint8_t(noise[r] | 1);
    const std::vector<uint8_t> code = Code(), font = LetterFont(8, 8, LAYOUT_BYTE);
    const std::vector<FoundRegion> regions = Find(Joined({code, font, sparse, code}));
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].kind, RegionKind::Font);
    EXPECT_GT(Covered(regions[0], int32_t(code.size()), int32_t(font.size())), 0.7);
    EXPECT_LT(Covered(regions[0], int32_t(code.size() + font.size()), int32_t(sparse.size())), 0.1);
}

// A font whose upper half of the character set is undefined stores those glyphs blank: the
// table takes them. Zeros that run on past a full set are padding, and stay out.
TEST(FindRegions, FontTakesItsBlankGlyphsButNoPadding)
{
    const std::vector<uint8_t> code = Code(), font = LetterFont(6, 8, LAYOUT_BYTE);
    for (const auto& [zeros, taken] : {std::pair{size_t{128 * 6}, true}, std::pair{size_t{4096}, false}}) {
        SCOPED_TRACE(zeros);
        const std::vector<FoundRegion> regions = Find(Joined({code, font, std::vector<uint8_t>(zeros, 0), code}));
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_EQ(regions[0].kind, RegionKind::Font);
        EXPECT_GT(Covered(regions[0], int32_t(code.size()), int32_t(font.size())), 0.7);
        const double blank = Covered(regions[0], int32_t(code.size() + font.size()), int32_t(zeros));
        if (taken)
            EXPECT_GT(blank, 0.95);
        else
            EXPECT_EQ(blank, 0.0);
    }
}

// Letters 16 pixels tall stored band after band read as a table of half letters; their bands
// continue one another, so the font reads upright at its pitch only. Box drawings between its
// letters fill every column, separator and all: the font is still one region.
TEST(FindRegions, TallLettersBandAfterBandReadAtTheirPitch)
{
    const std::vector<uint8_t> letters = LetterFont(6, 16, LAYOUT_BYTE);
    const auto half = letters.begin() + static_cast<ptrdiff_t>(letters.size() / 2);
    const std::vector<uint8_t> boxes(12 * 12, 0xFF);
    const std::vector<uint8_t> font = Joined({{letters.begin(), half}, boxes, {half, letters.end()}});
    ExpectFoundAlone(font, 6, 0.7, LAYOUT_BYTE, RegionKind::Font);
}

// Letters 16 pixels tall with two empty rows above and below, stored band after band: no
// column recurs in the band before, only in the same band of the letter before.
TEST(FindRegions, TallLettersWithEmptyRowsAroundThem)
{
    std::vector<uint8_t> font;
    for (int round = 0; round < 6; ++round)
        for (const uint8_t segments : SEGMENTS) {
            Drawing glyph(7, 16);
            const uint8_t varied = static_cast<uint8_t>(segments ^ (round << 4));
            DrawDigit(glyph, 0, 7, 11, varied, 2);
            DrawDigit(glyph, 1, 6, 11, varied, 2);
            const std::vector<uint8_t> cell = glyph.ByteLayout();
            font.insert(font.end(), cell.begin(), cell.end());
        }
    ExpectFoundAlone(font, 7, 0.7, LAYOUT_BYTE, RegionKind::Font);
}

// Bold digits and capitals alone, cut to their height of 8 rows: their stems fill whole columns
// more often than a font with small letters does, and all but one glyph end on the bottom row.
TEST(FindRegions, BoldCapitalsFillTheirBand)
{
    std::vector<uint8_t> font;
    for (int i = 0; i < 43; ++i) {
        Drawing glyph(8, 8);
        const int32_t top = i % 9 == 4 ? 2 : 0, bottom = i == 20 ? 5 : 7, left = i % 3 == 1 ? 1 : 0;
        const uint8_t segments = static_cast<uint8_t>(SEGMENTS[i % 16] ^ (i / 16 << 4));
        DrawDigit(glyph, left, 7 - left, bottom - top + 1, segments, top);
        DrawDigit(glyph, left + 1, 7 - left, bottom - top + 1, segments, top);
        const std::vector<uint8_t> cell = glyph.ByteLayout();
        font.insert(font.end(), cell.begin(), cell.end());
    }
    ExpectFontTableAlone(font, 8, 0.9);
}

// A syllabary on one baseline: families of three glyphs, a shape, the shape with marks, and
// the shape drawn thin and lower. Its strokes recur in the glyph before more often than a
// font of letters' do; it is a font still.
TEST(FindRegions, SyllablesDifferingByMarks)
{
    std::vector<uint8_t> font;
    for (int family = 0; family < 16; ++family)
        for (int order = 0; order < 3; ++order) {
            Drawing glyph(8, 8);
            const int32_t top = order == 2 ? 2 : 0, bottom = family == 5 && order == 0 ? 7 : 6;
            const uint8_t segments = static_cast<uint8_t>(SEGMENTS[family] ^ (family * 0x29 & 0x70));
            DrawDigit(glyph, 0, 7, bottom - top + 1, segments, top);
            if (order != 2)
                DrawDigit(glyph, 1, 6, 7 - top, segments, top);
            if (order == 1) {
                glyph.Line(6, 3, 6, 4);
                glyph.Line(2, 5, 3, 5);
            }
            const std::vector<uint8_t> cell = glyph.ByteLayout();
            font.insert(font.end(), cell.begin(), cell.end());
        }
    ExpectFoundAlone(font, 128, 0.9, LAYOUT_BYTE, RegionKind::Font);
}

// Thin letters 10 x 24 stacked band after band: strokes one pixel thick, some running aslant,
// whose pixels touch only corner to corner, and bars that cross from band to band. Read in one
// band, many of their pixels stand alone as the bits of plain data do; they are a font still.
TEST(FindRegions, ThinTallLettersStackedDownAColumn)
{
    std::vector<uint8_t> font;
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < std::size(SEGMENTS); ++i) {
            Drawing glyph(10, 24);
            const uint8_t s = static_cast<uint8_t>(SEGMENTS[i] ^ (round << 4));
            const int32_t left = 0, right = 8, top = 3, middle = 10, bottom = 17;
            if (s & 0x01)
                glyph.Line(left + 1, top, right - 1, top);
            if (s & 0x02)
                glyph.Line(right, top + 1, right, middle - 1);
            if (s & 0x04)
                glyph.Line(right, middle + 1, right, bottom - 1);
            if (s & 0x08)
                glyph.Line(left + 1, bottom, right - 1, bottom);
            if (s & 0x10)
                glyph.Line(left, middle + 1, left, bottom - 1);
            if (s & 0x20)
                glyph.Line(left, top + 1, left, middle - 1);
            if (s & 0x40)
                glyph.Line(left + 1, middle, right - 1, middle);
            if ((i + round) % 2 == 0)
                glyph.Line(left + 1, middle + 7, right - 1, middle - 1);
            if ((i + round) % 3 == 0)
                glyph.Line(left + 1, top + 1, right - 1, top + 7);
            const std::vector<uint8_t> cell = glyph.ByteLayout();
            font.insert(font.end(), cell.begin(), cell.end());
        }
    ExpectFoundAlone(font, 10, 0.9, LAYOUT_BYTE, RegionKind::Font);
}

// Glyphs 12 x 16 stacked band after band: each band of 12 bytes reads as a packed glyph of 8
// pixels, with a blank separator where the glyph's last columns are blank. It is a byte font
// read at its glyph width.
TEST(FindRegions, WideTallGlyphsAreNoPackedTable)
{
    std::vector<uint8_t> font;
    for (int round = 0; round < 3; ++round)
        for (const uint8_t segments : SEGMENTS) {
            Drawing glyph(12, 16);
            const uint8_t varied = static_cast<uint8_t>(segments ^ (round << 4));
            DrawDigit(glyph, 0, 11, 16 - round, varied);
            DrawDigit(glyph, 1, 10, 16 - round, varied);
            const std::vector<uint8_t> cell = glyph.ByteLayout();
            font.insert(font.end(), cell.begin(), cell.end());
        }
    ExpectFoundAlone(font, 12, 0.9, LAYOUT_BYTE, RegionKind::Font);
}

// Glyphs 16 columns wide stored band after band, wider than a byte table's: bold digits of a
// clock with a dot, 16 x 24, are a font read at their width, and square tiles of 16 x 16 with a
// blank last column a picture's.
TEST(FindRegions, BoldClockDigitsWiderThanAByteGlyph)
{
    struct Case {
        int32_t height;
        RegionKind kind;
    };
    for (const Case& c : {Case{24, RegionKind::Font}, Case{16, RegionKind::Image}}) {
        std::vector<uint8_t> digits;
        for (int32_t round = 0; round < 2; ++round)
            for (const uint8_t segments : SEGMENTS) {
                Drawing glyph(16, c.height);
                const int32_t shift = (segments + round) % 3;
                for (int32_t t = 0; t < 3; ++t)
                    DrawDigit(glyph, 1 + t + shift, 14 - 2 * t - shift, c.height - 2 - 2 * t - shift,
                              static_cast<uint8_t>(segments ^ (round << 4)), 1 + t + segments % 2);
                glyph.Disc(7 + shift, 8 - shift, 2 + segments % 3);
                const std::vector<uint8_t> cell = glyph.ByteLayout();
                digits.insert(digits.end(), cell.begin(), cell.end());
            }
        SCOPED_TRACE(c.height);
        ExpectFoundAlone(digits, 16, 0.9, LAYOUT_BYTE, c.kind);
    }
}

// A font of 256 glyphs whose box drawings fill the separator column through much of its upper
// half: the letters either side are still one font.
TEST(FindRegions, FontAcrossBoxDrawings)
{
    const std::vector<uint8_t> letters = LetterFont(8, 8, LAYOUT_BYTE);
    const auto half = letters.begin() + static_cast<ptrdiff_t>(letters.size() / 2);
    std::vector<uint8_t> boxes;
    for (int i = 0; i < 80; ++i) {
        const uint8_t line = i % 3 ? 0x18 : 0xF8, cross = i % 2 ? 0xFF : 0x1F;
        const uint8_t glyph[8] = {line, line, line, cross, cross, line, line, line};
        boxes.insert(boxes.end(), std::begin(glyph), std::end(glyph));
    }
    const std::vector<uint8_t> font = Joined({{letters.begin(), half}, boxes, {half, letters.end()}});
    ExpectFontTableAlone(font, 8, 0.7);
}

// Digits and capitals alone, 6 x 8: all but Q end on one baseline, all but the punctuation
// among them start on the capitals' top row. Beside them, small functions of machine code
// padded to 16 bytes, whose zero bytes end every record of 8 on the same row too: no font.
TEST(FindRegions, DigitsAndCapitalsBesidePaddedFunctions)
{
    std::vector<uint8_t> font;
    for (int i = 0; i < 43; ++i) {
        Drawing glyph(6, 8);
        const int32_t top = i % 9 == 4 ? 2 : 0, bottom = i == 33 ? 7 : 6, left = i % 3 == 1 ? 1 : 0;
        const uint8_t segments = static_cast<uint8_t>(SEGMENTS[i % 16] ^ (i / 16 << 4));
        DrawDigit(glyph, left, 6 - left, bottom - top, segments, top);
        DrawDigit(glyph, left, 6 - left, bottom - top, segments, top + 1);
        if (i % 4 == 2)
            glyph.Line(left, top, 4, bottom);
        const std::vector<uint8_t> cell = glyph.ByteLayout();
        font.insert(font.end(), cell.begin(), cell.end());
    }
    std::vector<uint8_t> functions;
    for (uint32_t k = 0; k < 24; ++k) {
        const uint32_t value = 1u << (k * 5 % 24);
        functions.insert(functions.end(), {0xB8, uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), 0, 0xC3});
        if (k % 5 == 3)
            functions.insert(functions.end(), {0x66, 0x90});
        else
            functions.insert(functions.end(), {0x66, 0x2E, 0x0F, 0x1F, 0x84, 0, 0, 0, 0, 0});
    }
    const std::vector<uint8_t> code = Code();
    const std::vector<FoundRegion> regions = Find(Joined({code, font, code, functions, code}));
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].kind, RegionKind::Font);
    EXPECT_EQ(regions[0].width % 6, 0) << regions[0].width;
    EXPECT_GT(Covered(regions[0], int32_t(code.size()), int32_t(font.size())), 0.7);
}

// A bold font in cells of 8 rows: capitals with letters below the baseline fill whole columns
// of some glyphs, which records of plain data do in most of theirs.
TEST(FindRegions, BoldFontFillsSomeColumns)
{
    std::vector<uint8_t> font;
    for (int round = 0; round < 6; ++round)
        for (size_t i = 0; i < std::size(SEGMENTS); ++i) {
            Drawing glyph(8, 8);
            const int32_t top = (i + round) % 8 ? 0 : 2, bottom = i % 8 ? 7 : 6;
            const uint8_t segments = static_cast<uint8_t>(SEGMENTS[i] ^ (round << 4));
            DrawDigit(glyph, 0, 8, bottom - top, segments, top);
            DrawDigit(glyph, 0, 8, bottom - top, segments, top + 1);
            DrawDigit(glyph, 1, 7, bottom - top, segments, top + 1);
            const std::vector<uint8_t> cell = glyph.ByteLayout();
            font.insert(font.end(), cell.begin(), cell.end());
        }
    ExpectFontTableAlone(font, 8, 0.7);
}

// A data section of zeros with a few small numbers here and there, two bytes each, some of them
// a row of 72 bytes apart.
std::vector<uint8_t> SparseNumbers()
{
    std::vector<uint8_t> bytes = Code();
    std::vector<uint8_t> data(16384, 0);
    for (size_t k = 0; k * 200 + 80 < data.size(); ++k) {
        const size_t at = k * 200 + (k % 3) * 16;
        data[at] = uint8_t(0x8C + k);
        data[at + 1] = 0x8E;
        data[at + 72] = uint8_t(0x31 + k);
        data[at + 73] = 0x01;
    }
    bytes.insert(bytes.end(), data.begin(), data.end());
    const std::vector<uint8_t> after = MachineCode(16384, 12);
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
}

struct Background {
    const char* name;
    std::vector<uint8_t> (*bytes)();
};

class NoPictureIn : public testing::TestWithParam<Background> {};

TEST_P(NoPictureIn, Background)
{
    EXPECT_TRUE(Find(GetParam().bytes()).empty());
}

INSTANTIATE_TEST_SUITE_P(FindRegions, NoPictureIn,
                         testing::Values(Background{"MachineCode", Code}, Background{"SparseNumbers", SparseNumbers},
                                         Background{"Text", Text},
                                         Background{"Noise", [] { return RandomBytes(65536, 7); }},
                                         Background{"Padding", [] { return std::vector<uint8_t>(65536, 0xFF); }},
                                         Background{"Nothing", [] { return std::vector<uint8_t>(); }}),
                         [](const testing::TestParamInfo<Background>& info) { return info.param.name; });

// Blocks whose neighbouring bytes and bits mostly differ: a mid-grey ordered dither and a thin
// font with a blank column at its pitch are graphic on the second look at the dump's blocks;
// code, noise, small 16-bit numbers and records of eight bytes stay other data.
TEST(BlockClass, SecondLookSeesDithersAndThinFonts)
{
    constexpr uint8_t BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<uint8_t> dither(64);
    for (size_t x = 0; x < dither.size(); ++x)
        for (int y = 0; y < 8; ++y)
            if (BAYER[y % 4][x % 4] < 6 + (x * 3) % 5)
                dither[x] |= uint8_t(1u << y);
    constexpr uint8_t GLYPHS[] = {0x7E, 0x09, 0x09, 0x7E, 0x00, 0x7F, 0x49, 0x49, 0x36, 0x00, 0x3E, 0x41,
                                  0x41, 0x22, 0x00, 0x7F, 0x41, 0x41, 0x3E, 0x00, 0x63, 0x14, 0x08, 0x14,
                                  0x63, 0x00, 0x07, 0x78, 0x07, 0x00, 0x61, 0x51, 0x49, 0x45, 0x43, 0x00};
    // Thin strokes aslant: neighbouring bits differ, the blank column stays.
    std::vector<uint8_t> font;
    for (size_t i = 0; font.size() < 64; ++i)
        font.push_back(font.size() % 6 == 5 ? 0x00 : uint8_t(GLYPHS[(i * 7) % std::size(GLYPHS)] ^ 0x55));
    std::vector<uint8_t> numbers, records;
    for (uint32_t i = 0; i < 32; ++i) {
        numbers.insert(numbers.end(), {uint8_t((i * 37 + 5) % 0x60), 0x00});
        if (i % 4 == 0)
            records.insert(records.end(), {uint8_t(0x10 + i), 0x9C, 0x3B, 0xE4, 0x71, 0xA6, 0x2D, 0x00});
    }
    const struct {
        const char* name;
        std::vector<uint8_t> block;
        BlockClass firstLook, secondLook;
    } cases[] = {
        {"dither", dither, BlockClass::Other, BlockClass::Graphic},
        {"thin font", font, BlockClass::Other, BlockClass::Graphic},
        {"code", MachineCode(64, 3), BlockClass::Other, BlockClass::Other},
        {"noise", RandomBytes(64, 5), BlockClass::Other, BlockClass::Other},
        {"16-bit numbers", numbers, BlockClass::Other, BlockClass::Other},
        {"records of eight bytes", records, BlockClass::Other, BlockClass::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifyBlock(c.block), c.firstLook);
        EXPECT_EQ(ClassifyDumpBlock(c.block), c.secondLook);
    }
}

// The looks of grown pictures count the bits as MeasureBlock does, and stop reading byte values
// once enough occur: blocks with one value less than asked for, as many and more, blank and empty.
TEST(BlockStatistics, BitsAndDistinctValuesAgreeWithTheFullMeasure)
{
    for (const size_t size : {0u, 1u, 9u, 64u, 70u}) {
        for (const uint32_t values : {1u, 4u, 5u, 13u, 256u}) {
            SCOPED_TRACE(testing::Message() << size << " bytes of " << values << " values");
            std::vector<uint8_t> block = RandomBytes(size, values);
            for (uint8_t& b : block)
                b = static_cast<uint8_t>(b % values);
            const BlockStatistics all = MeasureBlock(block), bits = MeasureBlockBits(block);
            EXPECT_EQ(bits.rowChanges, all.rowChanges);
            EXPECT_EQ(bits.columnChanges, all.columnChanges);
            EXPECT_EQ(bits.ink, all.ink);
            EXPECT_EQ(bits.mixedShare, all.mixedShare);
            for (const int32_t count : {1, all.distinctBytes, all.distinctBytes + 1})
                EXPECT_EQ(HoldsDistinctBytes(block, count), all.distinctBytes >= count) << count;
        }
    }
}

// Block statistics counted eight bytes a word against the same counts byte by byte: every byte
// value as text or not, lone ink beside the bytes either side of each word, and the changes
// between a packed cell's columns eight cells at a time, in blocks that end inside a word (or a
// run of eight cells), on its edge and past it.
TEST(BlockStatistics, WordCountsAgreeWithTheBytes)
{
    auto text = [](uint8_t b) { return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r'; };
    for (const size_t size : {1u, 7u, 8u, 9u, 16u, 17u, 64u, 70u}) {
        SCOPED_TRACE(size);
        for (int value = 0; value < 256; ++value) {
            std::vector<uint8_t> block(size, 0x80);
            block[(value * 7) % size] = static_cast<uint8_t>(value);
            const size_t expected = std::count_if(block.begin(), block.end(), text);
            EXPECT_EQ(std::lround(MeasureBlock(block).asciiShare * static_cast<double>(size)), expected) << value;
        }
        for (const uint32_t seed : {1u, 2u, 3u}) {
            std::vector<uint8_t> bytes = RandomBytes(size, seed);
            // Sparse ink, so that some pixels stand alone and some touch across a word's edge.
            for (size_t i = 0; i < size; ++i)
                bytes[i] &= (i + seed) % 3 == 0 ? 0xFF : static_cast<uint8_t>(1u << ((i * seed) % 8));
            uint32_t isolated = 0, ink = 0;
            for (size_t i = 0; i < size; ++i) {
                const uint32_t b = bytes[i], left = i > 0 ? bytes[i - 1] : 0u, right = i + 1 < size ? bytes[i + 1] : 0u;
                isolated += static_cast<uint32_t>(std::popcount(b & ~(b << 1) & ~(b >> 1) & ~left & ~right & 0xFFu));
                ink += static_cast<uint32_t>(std::popcount(b));
            }
            EXPECT_EQ(IsolatedInkShare(bytes), ink ? static_cast<double>(isolated) / ink : 0.0) << seed;
        }
    }
    for (const size_t size : {2u, 3u, 24u, 25u, 26u, 48u, 49u, 75u}) {
        const std::vector<uint8_t> cells = RandomBytes(size, static_cast<uint32_t>(size));
        uint32_t changes = 0;
        for (size_t c = 0; c < size / 3; ++c)
            changes += static_cast<uint32_t>(std::popcount(static_cast<uint8_t>(cells[3 * c + 1] ^ cells[3 * c + 2])));
        EXPECT_EQ(PackedColumnChanges(cells), size >= 3 ? static_cast<double>(changes) / static_cast<double>(size / 3) : 0.0)
            << size;
    }
}

// The word-at-a-time bit work against the bytes it stands for: runs that end inside a word, on a
// word's edge and past it, compared at lags with and without a shift inside a word, one lag at a
// time and many at once; planes of a window, kept inside the plane, and a larger one.
TEST(BitPlane, CountsAgreeWithTheBytes)
{
    for (const size_t size : {1u, 63u, 64u, 65u, 150u, 192u, 200u, 256u, 300u, 700u, 2200u}) {
        const std::vector<uint8_t> bytes = RandomBytes(size, static_cast<uint32_t>(size));
        std::vector<uint8_t> changes(size, 0);
        for (size_t i = 1; i < size; ++i)
            changes[i] = bytes[i] ^ bytes[i - 1];
        for (const int bit : {0, 3, 7}) {
            const BitPlane plane(bytes, 0, 1, bit);
            const BitPlane changed = plane.Changes();
            const BitPlane everyThird(bytes, 1, 3, bit);
            ASSERT_EQ(changed.Size(), size);
            for (size_t i = 0; i < everyThird.Size(); ++i)
                EXPECT_EQ(everyThird.At(i), (bytes[1 + 3 * i] >> bit) & 1u) << size << " " << i;
            // From the first lag on, and from a later one, as the window readings ask.
            for (const size_t first : {1u, 8u}) {
                std::vector<uint32_t> atLags(size, 0);
                plane.CountCommonAtLags(changed, first, atLags);
                for (size_t lag = 1; lag < size; ++lag) {
                    uint32_t common = 0;
                    for (size_t i = 0; lag >= first && i + lag < size; ++i)
                        common += (bytes[i] >> bit) & (changes[lag + i] >> bit) & 1u;
                    EXPECT_EQ(atLags[lag], common) << size << " " << first << " " << lag;
                }
            }
            for (size_t lag = 0; lag < size; lag += lag < 3 ? 1 : 31) {
                const size_t n = size - lag;
                uint32_t ones = 0, common = 0, changedOnes = 0, changedCommon = 0, thirds = 0;
                for (size_t i = 0; i < n; ++i) {
                    ones += (bytes[lag + i] >> bit) & 1u;
                    common += (bytes[i] >> bit) & (bytes[lag + i] >> bit) & 1u;
                    changedOnes += (changes[lag + i] >> bit) & 1u;
                    changedCommon += (changes[i] >> bit) & (bytes[lag + i] >> bit) & 1u;
                }
                for (size_t i = 1 + 3 * lag; i < size; i += 3)
                    thirds += (bytes[i] >> bit) & 1u;
                EXPECT_EQ(plane.CountOnes(lag, n), ones) << size << " " << lag;
                EXPECT_EQ(plane.CountCommon(0, plane, lag, n), common) << size << " " << lag;
                EXPECT_EQ(changed.CountOnes(lag, n), changedOnes) << size << " " << lag;
                EXPECT_EQ(changed.CountCommon(0, plane, lag, n), changedCommon) << size << " " << lag;
                if (lag <= everyThird.Size()) {
                    EXPECT_EQ(everyThird.CountOnes(lag, everyThird.Size() - lag), thirds) << size << " " << lag;
                }
            }
        }
    }
}

// The band continuity, whose counts of ones are read off shifted words a run of lags at a time
// and whose correlations are taken only above chance, against its tables counted pair by pair
// (below chance both correlations are 0 or less, so the weighed sum is 0 there too): sizes
// inside, on and past a word's edge, from the first width and from later ones.
TEST(LagSignals, ByteBandContinuityAgreesWithItsTables)
{
    // The pixels weigh 0.4 of the continuity, the outlines the rest.
    constexpr double PIXEL_WEIGHT = 0.4;
    // The last one reads more widths than a window's reading, whose tables are kept apart.
    for (const size_t size : {2u, 63u, 64u, 65u, 127u, 128u, 129u, 200u, 513u, 700u}) {
        const std::vector<uint8_t> bytes = RandomBytes(size, static_cast<uint32_t>(size) + 11);
        auto bit = [&](size_t at, int b) { return uint64_t{(bytes[at] >> b) & 1u}; };
        auto changed = [&](size_t at, int b) { return at ? bit(at, b) ^ bit(at - 1, b) : 0; };
        for (const int32_t first : {1, 7, 64}) {
            const int32_t maxWidth = static_cast<int32_t>(size);
            const std::vector<double> continuity = ByteBandContinuity(bytes, first, maxWidth);
            ASSERT_EQ(continuity.size(), size + 1);
            for (size_t w = 0; w < continuity.size(); ++w) {
                double expected = 0;
                if (w >= static_cast<size_t>(first) && w < size) {
                    PairCounts pixels, outlines;
                    for (size_t i = 0; i + w < size; ++i) {
                        pixels.pairs += 1;
                        pixels.firstOnes += bit(i, 7);
                        pixels.secondOnes += bit(i + w, 0);
                        pixels.bothOnes += bit(i, 7) & bit(i + w, 0);
                        outlines.pairs += 1;
                        outlines.firstOnes += changed(i, 7);
                        outlines.secondOnes += changed(i + w, 0);
                        outlines.bothOnes += changed(i, 7) & changed(i + w, 0);
                    }
                    expected = std::max(0.0, PIXEL_WEIGHT * Correlation(pixels) + (1 - PIXEL_WEIGHT) * Correlation(outlines));
                }
                // Near, not equal: a 32-bit test build weighs the two in extended precision, where
                // the analysis computes in doubles; a count one off moves it by far more.
                EXPECT_NEAR(continuity[w], expected, 1e-12) << size << " " << first << " " << w;
            }
        }
    }
}

// The same for the packed layout, both columns' pairs pooled, from every phase.
TEST(LagSignals, PackedBandContinuityAgreesWithItsTables)
{
    for (const size_t cellCount : {2u, 63u, 64u, 65u, 129u, 700u}) {
        const std::vector<uint8_t> bytes = RandomBytes(3 * cellCount + 2, static_cast<uint32_t>(cellCount) + 5);
        for (size_t phase = 0; phase < 3; ++phase) {
            auto bit = [&](size_t cell, size_t byte, int b) { return uint64_t{(bytes[phase + 3 * cell + byte] >> b) & 1u}; };
            for (const int32_t first : {1, 7}) {
                std::vector<double> continuity;
                PackedBandContinuity(bytes, phase, first, static_cast<int32_t>(cellCount), continuity);
                for (size_t c = 0; c < continuity.size(); ++c) {
                    PairCounts seams;
                    for (size_t i = 0; c >= static_cast<size_t>(first) && i + c < cellCount; ++i) {
                        for (const auto& [bottomByte, topBit] : {std::pair<size_t, int>{1, 0}, std::pair<size_t, int>{2, 4}}) {
                            seams.pairs += 1;
                            seams.firstOnes += bit(i, bottomByte, 7);
                            seams.secondOnes += bit(i + c, 0, topBit);
                            seams.bothOnes += bit(i, bottomByte, 7) & bit(i + c, 0, topBit);
                        }
                    }
                    EXPECT_EQ(continuity[c], std::max(0.0, Correlation(seams))) << cellCount << " " << phase << " " << c;
                }
            }
        }
    }
}

// A few records of big-endian 32-bit masks and counts, as a C library's character classes keep
// them: their other bytes than 0x00 and 0xFF keep to a few places of the word, where a small
// logo's edges fall anywhere.
TEST(FindRegions, SmallRecordsOfBigEndianWordsAreNoLogo)
{
    const uint32_t words[] = {0x0, 0x7FFFFFE, 0x7FFFFFE, 0x0, 0x0, 0x0, 0x0, 0x7, 0x1, 0x6, 0x1, 0x1, 0x18, 0x0,
                              0x20, 0x7FFFFFE, 0x7FFFFFE, 0x0, 0x0, 0x0, 0x7FFFFFE, 0x0, 0x0, 0x0, 0x0, 0x7, 0x1, 0x6,
                              0x1, 0x1, 0x18, 0x0, 0x20, 0x0, 0x7FFFFFE, 0x0, 0x0, 0x7FFFFFE, 0x0, 0x0, 0x0, 0x0,
                              0x0, 0x7, 0x1, 0x6, 0x1, 0x1, 0x18, 0x0, 0x20, 0x7FFFFFE, 0x0, 0x80, 0x81, 0x82};
    std::vector<uint8_t> records;
    for (const uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            records.push_back(uint8_t(w >> shift));
    const std::vector<uint8_t> code = Code();
    for (const FoundRegion& region : Find(Joined({code, records, code})))
        EXPECT_LT(Covered(region, int32_t(code.size()), int32_t(records.size())), 0.5) << region.width;
}

// Glyphs of `pitch` x 16 pixels, each stored band after band, drawn as CJK glyphs are: strokes
// across and down the cell, the downward ones through both bands.
std::vector<Drawing> DenseGlyphs(int32_t pitch, size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    auto draw = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
    std::vector<Drawing> glyphs;
    for (size_t g = 0; g < count; ++g) {
        Drawing& glyph = glyphs.emplace_back(pitch, 16);
        // One draw a statement: the order of a call's arguments is the compiler's.
        for (int32_t k = 2 + draw(3); k > 0; --k) {
            const int32_t y = 1 + draw(14);
            const int32_t right = pitch - 2 - draw(3);
            const int32_t left = draw(3);
            glyph.Line(left, y, right, y);
        }
        for (int32_t k = 2 + draw(4); k > 0; --k) {
            const int32_t x = 1 + draw(pitch - 2);
            const int32_t bottom = 10 + draw(5);
            const int32_t top = draw(5);
            glyph.Line(x, top, x, bottom);
        }
    }
    return glyphs;
}

// Records of unwinding data, 28 bytes each: a table's length, the offset back to its start, the
// same instructions, and an address that grows.
std::vector<uint8_t> FrameRecords(size_t count)
{
    std::vector<uint8_t> bytes;
    for (uint32_t r = 0; r < count; ++r) {
        const uint32_t back = 0xFCCA95F0u - 12 * r, address = 0x0025D090u + 0x1C * r;
        const uint8_t record[28] = {uint8_t(back), uint8_t(back >> 8), uint8_t(back >> 16), uint8_t(back >> 24),
                                    0x10, 0, 0, 0, 0, 0x41, 0x0E, 0x10, 0x86, 0x02, 0x4A, 0x0D, 0x06, 0, 0, 0,
                                    0x18, 0, 0, 0, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16), 0};
        bytes.insert(bytes.end(), std::begin(record), std::end(record));
    }
    return bytes;
}

// A table of hundreds of dense glyphs leaves no blank column between them: it is found whole at
// the glyph's width, as the glyph continues from its upper band into its lower one. Records as
// long as two bands of 14 continue so too, but repeat their fields from one to the next.
TEST(FindRegions, LargeTableOfDenseGlyphsTwoBandsTall)
{
    const std::vector<uint8_t> code = Code();
    for (const int32_t pitch : {12, 16}) {
        std::vector<uint8_t> table;
        for (const Drawing& glyph : DenseGlyphs(pitch, 600, uint32_t(pitch))) {
            const std::vector<uint8_t> bands = glyph.ByteLayout();
            table.insert(table.end(), bands.begin(), bands.end());
        }
        const std::vector<FoundRegion> regions = Find(Joined({code, table, code}));
        ASSERT_FALSE(regions.empty()) << pitch;
        const FoundRegion& widest = *std::max_element(regions.begin(), regions.end(), [](const FoundRegion& a, const FoundRegion& b) {
            return a.length < b.length;
        });
        EXPECT_EQ(widest.width, pitch);
        EXPECT_EQ(widest.kind, RegionKind::Font);
        EXPECT_GT(Covered(widest, int32_t(code.size()), int32_t(table.size())), 0.95) << pitch;
        FindExplanation explanation(code.size() + table.size() / 2);
        FindRegions(Joined({code, table, code}), FindOptions{.explanation = &explanation});
        ASSERT_TRUE(explanation.found.has_value());
        EXPECT_EQ(explanation.foundBy, FinderStage::StackedTables);
        EXPECT_EQ(explanation.found->offset, widest.offset);
    }
    const std::vector<uint8_t> records = FrameRecords(400);
    for (const FoundRegion& region : Find(Joined({code, records, code})))
        EXPECT_LT(Covered(region, int32_t(code.size()), int32_t(records.size())), 0.5) << region.width;
}

// A large table parted by a stretch that reads as no glyphs (here code), further than the
// finder bridges: the pieces on either side, at one pitch and in step, are one table still, where
// no more lies between them than the shorter one holds. Pieces further apart stay two.
TEST(FindRegions, PiecesOfALargeTableInStepAreOne)
{
    const std::vector<uint8_t> code = Code();
    std::vector<uint8_t> first, second;
    const std::vector<Drawing> glyphs = DenseGlyphs(16, 800, 3);
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const std::vector<uint8_t> bands = glyphs[g].ByteLayout();
        std::vector<uint8_t>& piece = g < 400 ? first : second;
        piece.insert(piece.end(), bands.begin(), bands.end());
    }
    for (const auto& [between, one] : {std::pair{size_t{200 * 32}, true}, std::pair{size_t{500 * 32}, false}}) {
        SCOPED_TRACE(between);
        const std::vector<uint8_t> stretch(code.begin(), code.begin() + static_cast<ptrdiff_t>(between));
        const std::vector<FoundRegion> regions = Find(Joined({code, first, stretch, second, code}));
        const size_t fonts = static_cast<size_t>(std::count_if(regions.begin(), regions.end(), [](const FoundRegion& r) {
            return r.kind == RegionKind::Font && r.width == 16;
        }));
        EXPECT_EQ(fonts, one ? 1u : 2u);
    }
}

// A mostly blank screen between two tables of one glyph size, as a resource area holds them:
// the tables are searched together across the few KiB between them, and the screen, which is no
// glyphs of theirs, parts them instead of lying inside one table.
TEST(FindRegions, ScreenBetweenTwoLargeTablesOfOneSize)
{
    const std::vector<uint8_t> code = Code();
    const std::vector<Drawing> glyphs = DenseGlyphs(16, 600, 16);
    std::vector<uint8_t> tables[2];
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const std::vector<uint8_t> bands = glyphs[g].ByteLayout();
        tables[g / 300].insert(tables[g / 300].end(), bands.begin(), bands.end());
    }
    const std::vector<uint8_t>&first = tables[0], &second = tables[1];
    const std::vector<uint8_t> screen = SparseScreen(128, 64, 16).ByteLayout();
    const std::vector<uint8_t> dump = Joined({code, first, screen, second, code});
    const std::vector<FoundRegion> regions = Find(dump);
    const int32_t screenAt = int32_t(code.size() + first.size()), secondAt = screenAt + int32_t(screen.size());
    EXPECT_TRUE(FoundAt(regions, 128, screenAt, screen.size()));
    for (const FoundRegion& r : regions) {
        if (r.width == 16 && r.kind == RegionKind::Font) {
            EXPECT_LT(Covered(r, screenAt, int32_t(screen.size())), 0.5);
        }
    }
    EXPECT_TRUE(FoundAt(regions, 16, int32_t(code.size()), first.size()));
    EXPECT_TRUE(FoundAt(regions, 16, secondAt, second.size()));
    // Asked about the screen, find says which table it parted.
    const auto found = std::find_if(regions.begin(), regions.end(), [](const FoundRegion& r) { return r.width == 128; });
    ASSERT_NE(found, regions.end());
    FindExplanation explanation(size_t(found->offset + found->length / 2));
    FindRegions(dump, FindOptions{.explanation = &explanation});
    const std::vector<ExplainedStep> steps = explanation.Steps();
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const ExplainedStep& step) {
        return step.stage == FinderStage::StackedTables && step.check.rule == std::string("STACKED_SEAM_MARGIN");
    }));
}

// Pieces of a large glyph table stacked down a narrow column grow apart, some read as glyphs and
// some as a narrow picture: in step and a few KiB apart they are one font; out of step, wider
// than stacked glyphs or too far apart they stay apart.
TEST(JoinNeighbours, PiecesOfStackedGlyphsInStepAreOneTable)
{
    struct Case {
        int32_t width, gap;  // the gap in bytes between the pieces
        size_t regions;
    };
    const Case cases[] = {{16, 16 * 100, 1}, {14, 14 * 200, 1}, {16, 16 * 100 + 3, 2}, {32, 32 * 50, 2},
                          {16, 16 * 400, 2}};
    for (const Case& c : cases) {
        const int32_t second = 256 * c.width + c.gap;
        const std::vector<FoundRegion> pieces = {
            {0, 256 * c.width, c.width, LAYOUT_BYTE, RegionKind::Font, 0.5},
            {second, 400 * c.width, c.width, LAYOUT_BYTE, RegionKind::Image, 0.5}};
        const std::vector<FoundRegion> joined = JoinNeighbours(pieces);
        ASSERT_EQ(joined.size(), c.regions) << c.width << " " << c.gap;
        if (c.regions == 1) {
            EXPECT_EQ(joined[0].length, second + 400 * c.width);
            EXPECT_EQ(joined[0].kind, RegionKind::Image);  // the kind of the most bytes
        }
    }
}

// The packed cells' rows, counted eight cells at a time, against the cells one by one: runs of
// cells that end inside and just past a group of eight, from every phase.
TEST(LagSignals, PackedCellRowsAgreeWithTheCells)
{
    const std::vector<uint8_t> bytes = RandomBytes(80, 3);
    for (size_t size = 0; size <= bytes.size(); ++size) {
        for (size_t phase = 0; phase < 3; ++phase) {
            PairCounts across, inside;
            auto bit = [&](size_t at, int b) { return uint64_t{(bytes[at] >> b) & 1u}; };
            for (size_t c = phase; c + 3 <= size; c += 3) {
                across.pairs += 2;
                across.firstOnes += bit(c, 3) + bit(c, 7);
                across.secondOnes += bit(c + 1, 0) + bit(c + 2, 0);
                across.bothOnes += bit(c, 3) * bit(c + 1, 0) + bit(c, 7) * bit(c + 2, 0);
                inside.pairs += 1;
                inside.firstOnes += bit(c, 3);
                inside.secondOnes += bit(c, 4);
                inside.bothOnes += bit(c, 3) * bit(c, 4);
            }
            EXPECT_EQ(PackedCellRowContinuity(std::span(bytes).first(size), phase),
                      Correlation(across) - Correlation(inside))
                << size << " " << phase;
        }
    }
}

}

// Rounds on threads that last through them all: each round's items are all done, once, before
// its end runs, and none of the next round's; rounds with no items, and with fewer items than
// threads, end as well.
TEST(RunRounds, EachRoundEndsAfterAllItsItemsAndBeforeTheNext)
{
    constexpr size_t ROUNDS = 40;
    auto count = [](size_t round) { return round % 7 == 3 ? 0 : round % 5 + 1 + (round % 3) * 20; };
    for (const int32_t threads : {1, 3, 8}) {
        std::vector<std::atomic<uint32_t>> done(ROUNDS);
        std::vector<size_t> ended;
        bool inOrder = true;
        RunRounds(
            ROUNDS, threads, count, [&](size_t round, size_t) { ++done[round]; },
            [&](size_t round) {
                inOrder = inOrder && done[round] == count(round) && (round + 1 == ROUNDS || done[round + 1] == 0);
                ended.push_back(round);
            });
        EXPECT_TRUE(inOrder) << threads;
        ASSERT_EQ(ended.size(), ROUNDS) << threads;
        for (size_t round = 0; round < ROUNDS; ++round)
            EXPECT_EQ(ended[round], round) << threads;
    }
}
