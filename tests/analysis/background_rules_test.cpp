#include "drawing.h"
#include "finder_background_rules.h"
#include "layout.h"
#include "machine_code.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// 32-bit words of small settings as a program's data keeps them: runs of one value, short lists,
// and runs of a small negative number, in either byte order.
std::vector<uint8_t> SmallWords(bool bigEndian)
{
    std::vector<uint32_t> words;
    for (uint32_t record = 0; record < 3; ++record) {
        const std::vector<uint32_t> head = {7, 1, 5, 3, 0x1F, 0x18, 0, 0, 0x28, 0, 0};
        words.insert(words.end(), head.begin(), head.end());
        words.insert(words.end(), 18 + record, 0x20);
        words.insert(words.end(), 6, 0);
        words.insert(words.end(), head.begin(), head.end());
        words.insert(words.end(), 25 - record, 0xFFFFFFE0);
        words.insert(words.end(), 7, 0);
    }
    std::vector<uint8_t> bytes;
    for (const uint32_t word : words)
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<uint8_t>(word >> (8 * (bigEndian ? 3 - b : b))));
    return bytes;
}

// 16-bit signed samples of a quiet sound, little-endian: a tone and its overtone.
std::vector<uint8_t> QuietSound(size_t count)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i);
        const auto sample = static_cast<int16_t>(90 * std::sin(t / 7) + 30 * std::sin(t / 2.3));
        bytes.push_back(static_cast<uint8_t>(sample));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
    }
    return bytes;
}

// Records of 40 bytes, a counter and a few fields, repeated as tables of a program's data are.
std::vector<uint8_t> Records(size_t count)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t record[40] = {0x0C, 0xC8, 0x04, 0, 0, 0, 0, static_cast<uint8_t>(0x21 + i % 3), 0x0C, 0x2E,
                                    0x04, 0,    0,    0, 0, 0x24, 0x0C, 0x2E, 0x04, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0x64, 0x0A, 0xC8, 0x04, 0, 0, 0, 0, 0x1E, 0};
        bytes.insert(bytes.end(), record, record + sizeof record);
    }
    return bytes;
}

// Big-endian doubles as a program's tables of coefficients keep them: a value of one size, a
// smaller one and a zero word in each record, so one byte in eight is a sign and exponent.
std::vector<uint8_t> Doubles(size_t count)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i)
        for (const double value : {0.3 + 0.01 * static_cast<double>(i), -1e-14 * static_cast<double>(i + 1), 0.0}) {
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            for (int b = 7; b >= 0; --b)
                bytes.push_back(static_cast<uint8_t>(bits >> (8 * b)));
        }
    return bytes;
}

// Little-endian 16-bit offsets into one area, as a table of a program's data keeps them: the low
// bytes run through every value, the high bytes barely move.
std::vector<uint8_t> Offsets(size_t count)
{
    std::vector<uint8_t> bytes;
    uint16_t offset = 0x1B1D;
    for (size_t i = 0; i < count; ++i) {
        bytes.insert(bytes.end(), {static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8)});
        offset = static_cast<uint16_t>(offset + 3 + (i * 37) % 29);
    }
    return bytes;
}

// A picture 12 pixels wide, row by row with the least significant bit on the left: the second
// byte of each row keeps to its low four bits.
std::vector<uint8_t> NarrowRows()
{
    Drawing d(12, 96);
    for (int32_t y = 0; y < 96; y += 12) {
        d.Frame(0, y, 11, y + 10);
        d.Line(0, y, 11, y + 10);
        d.Disc(3 + y % 5, y + 5, 2 + y % 2);
    }
    return d.RowLayout(true);
}

// Big-endian code of a fixed-width instruction set: an opcode and registers in the first bytes of
// each word, offsets and immediates after, and a stub of a few words padded with zero words.
std::vector<uint8_t> BigEndianCode(size_t words)
{
    static const uint8_t OPCODES[] = {0x8F, 0x27, 0xAF, 0x3C, 0x24, 0x10, 0x03, 0x8C, 0x14, 0x00};
    std::mt19937 generator(5);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < words; ++i) {
        if (i % 12 >= 9) {
            bytes.insert(bytes.end(), 4, 0);
            continue;
        }
        const uint8_t opcode = OPCODES[generator() % std::size(OPCODES)];
        bytes.insert(bytes.end(), {opcode, static_cast<uint8_t>(generator()), static_cast<uint8_t>(generator() % 4 ? 0 : generator()),
                                   static_cast<uint8_t>(generator())});
    }
    return bytes;
}

// A photo's grey ramp under a disc, dithered by error diffusion: pixels two apart agree more than
// neighbours do, but no stroke carries on.
std::vector<uint8_t> DitheredPhoto(int32_t width, int32_t height)
{
    std::vector<double> grey(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            grey[size_t(y) * width + x] = 0.25 + 0.5 * x / width + ((x - 20) * (x - 20) + (y - 16) * (y - 16) < 150 ? 0.2 : 0.0);
    Drawing d(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double old = grey[size_t(y) * width + x], ink = old < 0.5 ? 0.0 : 1.0, error = old - ink;
            if (ink == 0.0)
                d.Set(x, y);
            auto spread = [&](int32_t dx, int32_t dy, double share) {
                if (x + dx >= 0 && x + dx < width && y + dy < height)
                    grey[size_t(y + dy) * width + x + dx] += error * share;
            };
            spread(1, 0, 7.0 / 16);
            spread(-1, 1, 3.0 / 16);
            spread(0, 1, 5.0 / 16);
            spread(1, 1, 1.0 / 16);
        }
    return d.ByteLayout();
}

// Records of 8 bytes, each a 32-bit constant between blank bytes, as tables of the multipliers
// that stand for divisions keep them.
std::vector<uint8_t> Constants()
{
    static const uint32_t CONSTANTS[] = {0xCCCCCCCD, 0xCCCCCCCC, 0xAAAAAAAB, 0x87B0B0FD, 0x27BB2EE6, 0x08421085,
                                         0xBDEF7BDF, 0xEF7BDEF7, 0x4EC4EC4F, 0x88888889, 0xEEEEEEEF, 0x24924925,
                                         0x51EB851F, 0xC28F5C29, 0x8F5C28F5, 0x10624DD3, 0x2AAAAAAB, 0x92492493};
    std::vector<uint8_t> bytes;
    for (const uint32_t constant : CONSTANTS)
        bytes.insert(bytes.end(), {0, static_cast<uint8_t>(constant >> 24), static_cast<uint8_t>(constant >> 16),
                                   static_cast<uint8_t>(constant >> 8), static_cast<uint8_t>(constant), 0, 0, 0});
    return bytes;
}

// A font of glyphs 8 x 8 drawn from stems, bars and diagonals, column bytes glyph after glyph.
std::vector<uint8_t> StrokeFont(int32_t count)
{
    std::vector<uint8_t> bytes;
    for (int32_t g = 0; g < count; ++g) {
        Drawing d(8, 8);
        if (g % 3 != 1)
            d.Line(1, 1, 1, 6);
        if (g % 4 < 2)
            d.Line(5, 1 + g % 2, 5, 6);
        if (g % 5 == 0)
            d.Line(1, 1, 5, 1);
        if (g % 5 < 3)
            d.Line(1, 4, 5, 4);
        if (g % 7 > 3)
            d.Line(1, 6, 5, 6);
        if (g % 6 == 5)
            d.Line(1, 6, 5, 1);
        if (g % 11 == 7)
            d.Line(3, 0, 3, 7);
        const std::vector<uint8_t> glyph = d.ByteLayout();
        bytes.insert(bytes.end(), glyph.begin(), glyph.end());
    }
    return bytes;
}

struct BackgroundCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t layout;
    int32_t width;
    RegionKind kind;
    // The rule that turns the region away, or none.
    const char* rejectedBy;
};

class Background : public testing::TestWithParam<BackgroundCase> {};

TEST_P(Background, TurnsAwayPlainDataAndKeepsDrawings)
{
    const BackgroundCase& c = GetParam();
    const FoundRegion region{0, static_cast<int32_t>(c.bytes.size()), c.width, c.layout, c.kind, 0.5};
    const Check check = JudgeBackground(c.bytes, region);
    if (c.rejectedBy) {
        EXPECT_FALSE(check.Passed()) << check.value;
        EXPECT_STREQ(check.rule, c.rejectedBy);
    } else {
        EXPECT_TRUE(check.Passed()) << check.rule << " " << check.value;
    }
}

INSTANTIATE_TEST_SUITE_P(JudgeBackground, Background, testing::Values(
    BackgroundCase{"LittleEndianWordsInRows", SmallWords(false), LAYOUT_ROW, 4, RegionKind::Image, "MAX_BLANK_WORD_LANE_SHARE"},
    BackgroundCase{"BigEndianWordsInRows", SmallWords(true), LAYOUT_ROW_LSB, 4, RegionKind::Image, "MAX_BLANK_WORD_LANE_SHARE"},
    BackgroundCase{"WordsAsBytePicture", SmallWords(true), LAYOUT_BYTE, 32, RegionKind::Image, "MAX_BLANK_WORD_LANE_SHARE"},
    BackgroundCase{"QuietSoundAsBytePicture", QuietSound(512), LAYOUT_BYTE, 48, RegionKind::Image, "MAX_BLANK_WORD_LANE_SHARE"},
    // Rows of 16 pixels padded to words leave the last two bytes of each word clear.
    BackgroundCase{"RowsPaddedToWords", Screen(16, 96, 1).RowLayout(false, 4), LAYOUT_ROW, 4, RegionKind::Image, nullptr},
    BackgroundCase{"RowsOfABytePaddedToTwo", Screen(8, 192, 0).RowLayout(false, 2), LAYOUT_ROW, 2, RegionKind::Image, nullptr},
    BackgroundCase{"RowScreen", Screen(120, 96, 2).RowLayout(true), LAYOUT_ROW_LSB, 15, RegionKind::Image, nullptr},
    BackgroundCase{"ByteScreen", Screen(128, 64, 0).ByteLayout(), LAYOUT_BYTE, 128, RegionKind::Image, nullptr},
    BackgroundCase{"DoublesAsBytePicture", Doubles(8), LAYOUT_BYTE, 32, RegionKind::Image, "MIN_SPREAD_LANE_NIBBLE_SHARE"},
    BackgroundCase{"DoublesAsFont", Doubles(8), LAYOUT_BYTE, 8, RegionKind::Font, "MIN_SPREAD_LANE_NIBBLE_SHARE"},
    BackgroundCase{"OffsetsAsBytePicture", Offsets(120), LAYOUT_BYTE, 58, RegionKind::Image, "MIN_SPREAD_LANE_NIBBLE_SHARE"},
    BackgroundCase{"OffsetsAsRowFont", Offsets(120), LAYOUT_ROW, 1, RegionKind::Font, "MIN_SPREAD_LANE_NIBBLE_SHARE"},
    BackgroundCase{"TwelvePixelRows", NarrowRows(), LAYOUT_ROW_LSB, 2, RegionKind::Image, nullptr},
    BackgroundCase{"BigEndianCodeAsBytePicture", BigEndianCode(24), LAYOUT_BYTE, 31, RegionKind::Image, "MAX_NOISY_INK"},
    BackgroundCase{"CodeAsByteMsbPicture", MachineCode(99, 4), LAYOUT_BYTE_MSB, 33, RegionKind::Image, "MAX_NOISY_INK"},
    BackgroundCase{"DitheredPhoto", DitheredPhoto(64, 32), LAYOUT_BYTE, 64, RegionKind::Image, nullptr},
    BackgroundCase{"ConstantsAsFont", Constants(), LAYOUT_BYTE, 8, RegionKind::Font, "MAX_NOISY_INK"},
    BackgroundCase{"StrokeFont", StrokeFont(64), LAYOUT_BYTE, 8, RegionKind::Font, nullptr},
    BackgroundCase{"RecordsAsFont", Records(40), LAYOUT_ROW, 1, RegionKind::Font, "MAX_FONT_RECORD_REPEATS"},
    BackgroundCase{"ConsoleFont", ConsoleFont(96), LAYOUT_ROW, 1, RegionKind::Font, nullptr}
), [](const testing::TestParamInfo<BackgroundCase>& info) { return info.param.name; });

// The regions turned away are left out, and the explanation over one names the rule and figures.
TEST(DropBackground, LeavesOutPlainDataAndExplainsWhy)
{
    std::vector<uint8_t> dump = Screen(128, 64, 0).ByteLayout();
    const std::vector<uint8_t> words = SmallWords(false);
    dump.insert(dump.end(), words.begin(), words.end());
    const int32_t picture = static_cast<int32_t>(dump.size() - words.size());
    std::vector<FoundRegion> regions = {{0, picture, 128, LAYOUT_BYTE, RegionKind::Image, 0.5},
                                        {picture, static_cast<int32_t>(words.size()), 4, LAYOUT_ROW, RegionKind::Image, 0.7}};
    FindExplanation explanation(static_cast<size_t>(picture) + 100);
    DropBackground(dump, regions, &explanation);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].width, 128);
    const std::vector<ExplainedStep> steps = explanation.Steps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].stage, FinderStage::Background);
    EXPECT_EQ(steps[0].what, "row layout, width 4, image");
    EXPECT_STREQ(steps[0].check.rule, "MAX_BLANK_WORD_LANE_SHARE");
    EXPECT_FALSE(steps[0].check.Passed());
    EXPECT_GE(steps[0].check.value, steps[0].check.limit);
}

}
