#include "drawing.h"
#include "dump_fixture.h"
#include "finder_dithers.h"
#include "finder_explanation.h"
#include "layout.h"
#include "machine_code.h"
#include "region_finder.h"
#include "view_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The grey of a photo, from 0 (white paper) to 1 (black ink): a lit ball on a dark ground,
// brighter on one side, with a soft fold across it.
double PhotoGrey(int32_t width, int32_t height, int32_t x, int32_t y, uint32_t seed)
{
    const double u = double(x) / width, v = double(y) / height;
    const double dx = (u - 0.4 - 0.05 * (seed % 3)) * width / height, dy = v - 0.5;
    const double ball = std::exp(-(dx * dx + dy * dy) * 5);
    const double grey = 1.15 - 1.1 * ball * (1.2 - 0.5 * u) + 0.1 * std::sin(u * 9 + v * 4 + seed);
    return std::clamp(grey, 0.0, 1.0);
}

// The photo dithered by error diffusion.
Drawing DiffusedPhoto(int32_t width, int32_t height, uint32_t seed)
{
    std::vector<double> grey(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            grey[size_t(y) * width + x] = PhotoGrey(width, height, x, y, seed);
    return Diffused(grey, width, height);
}

// The photo dithered by a 4 x 4 ordered matrix.
Drawing OrderedPhoto(int32_t width, int32_t height, uint32_t seed)
{
    static constexpr int32_t MATRIX[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Drawing d(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (PhotoGrey(width, height, x, y, seed) * 16 > MATRIX[y % 4][x % 4] + 0.5)
                d.Set(x, y);
    return d;
}

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// The share of [begin, begin + length) that the region covers.
double Covered(const FoundRegion& r, int32_t begin, int32_t length)
{
    const int32_t overlap = std::min(r.offset + r.length, begin + length) - std::max(r.offset, begin);
    return std::max(overlap, 0) / double(length);
}

struct DitherCase {
    const char* name;
    int32_t width;
    int32_t layout;
    std::vector<uint8_t> picture;
};

// 8-bit sound: a tone whose pitch falls as it dies away.
std::vector<uint8_t> Sound(size_t count)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(uint8_t(128 + 100 * std::sin(double(i) * 2 * std::numbers::pi / (40 + i / 1024.0)) * (0.9 - i / 16384.0)));
    return bytes;
}

TEST(FindDithers, PhotosAmongCodeAndCompressedBytesAtTheirWidth)
{
    const std::vector<uint8_t> before = MachineCode(6000, 1), after = RandomBytes(6000, 2);
    std::vector<DitherCase> cases;
    for (const int32_t width : {96, 128, 160, 240})
        cases.push_back({"diffused", width, LAYOUT_BYTE, DiffusedPhoto(width, 64, uint32_t(width)).ByteLayout()});
    cases.push_back({"ordered", 128, LAYOUT_BYTE, OrderedPhoto(128, 48, 1).ByteLayout()});
    cases.push_back({"ordered", 160, LAYOUT_BYTE, OrderedPhoto(160, 64, 2).ByteLayout()});
    cases.push_back({"diffused, most significant bit on top", 160, LAYOUT_BYTE_MSB, DiffusedPhoto(160, 48, 3).ByteMsbLayout()});
    int32_t exact = 0;
    for (const DitherCase& c : cases) {
        const std::vector<uint8_t>& picture = c.picture;
        const std::vector<FoundRegion> regions = FindRegions(Joined({before, picture, after}), FindOptions{});
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.width));
        ASSERT_EQ(regions.size(), 1u);
        // A dither's grey reads nearly as well a cell or two off its width: the seams must
        // tell, and do not always.
        exact += regions[0].width == c.width;
        EXPECT_LE(std::abs(regions[0].width - c.width), 4);
        EXPECT_EQ(regions[0].layout, c.layout);
        EXPECT_EQ(regions[0].kind, RegionKind::Image);
        EXPECT_GE(Covered(regions[0], int32_t(before.size()), int32_t(picture.size())), 0.7);
        EXPECT_LE(regions[0].length, int32_t(picture.size()) * 13 / 10);
    }
    EXPECT_GE(exact, 5) << "of " << cases.size();
}

// A small photo in the middle of a wide white screen: the white between its rows fills whole
// blocks, yet the screen is one picture.
TEST(FindDithers, PhotoOnAWhiteScreenIsOnePicture)
{
    const std::vector<uint8_t> before = MachineCode(6000, 1), after = RandomBytes(6000, 2);
    constexpr int32_t width = 240, height = 96;
    std::vector<double> grey(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t dx = x - width / 2, dy = y - height / 2;
            grey[size_t(y) * width + x] = dx * dx + dy * dy < 36 * 36 ? PhotoGrey(72, 72, dx + 36, dy + 36, 5) : 0;
        }
    const std::vector<uint8_t> picture = Diffused(grey, width, height).ByteLayout();
    const std::vector<FoundRegion> regions = FindRegions(Joined({before, picture, after}), FindOptions{});
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_LE(std::abs(regions[0].width - width), 2);
    EXPECT_GE(Covered(regions[0], int32_t(before.size()), int32_t(picture.size())), 0.6);
}

// Taken alone, a photo's seams tell its width among the few about it at which its grey reads as
// well, whether that grey first read a few cells wider or narrower.
TEST(FindDithers, PhotoAloneReadsAtItsExactWidth)
{
    int32_t cases = 0, exact = 0;
    for (const int32_t width : {84, 96, 112, 128, 144, 160, 192, 240})
        for (const uint32_t seed : {1u, 2u})
            for (const bool ordered : {false, true}) {
                const int32_t height = 48 + 16 * int32_t(seed % 2);
                const DitherReading reading = ReadDither(ordered ? OrderedPhoto(width, height, seed).ByteLayout()
                                                                 : DiffusedPhoto(width, height, seed).ByteLayout());
                ++cases;
                exact += reading.found && reading.width == width;
                EXPECT_LE(std::abs(reading.width - width), 2) << (ordered ? "ordered" : "diffused") << " at " << width;
            }
    EXPECT_GE(exact, cases - 1);
}

// Smooth data whose ink also continues: 8-bit sound, 16-bit sound, tables of 16-bit numbers
// and of records, which each fail one of the rules.
TEST(FindDithers, NoPictureInSoundNumbersOrRecords)
{
    const std::vector<uint8_t> sound8 = Sound(8192);
    std::vector<uint8_t> sound16, counters, records;
    for (int32_t i = 0; i < 8192; ++i) {
        const int16_t sample = int16_t(200 * (sound8[size_t(i)] - 128));
        sound16.insert(sound16.end(), {uint8_t(sample), uint8_t(sample >> 8)});
        counters.insert(counters.end(), {uint8_t(i % 251 == 0 ? 0xFF : 0x00), uint8_t(i / 3)});
    }
    for (int32_t r = 0; r < 160; ++r) {
        // A 72-byte record: a name, two small counts, a float and zero padding.
        std::vector<uint8_t> record(72, 0);
        const std::string name = "entry_" + std::to_string(r * 37 % 1000);
        std::copy(name.begin(), name.end(), record.begin());
        record[32] = uint8_t(r);
        record[36] = uint8_t(r * 7);
        record[40] = 0xCD, record[41] = 0xCC, record[42] = 0x4C, record[43] = uint8_t(0x3E + r % 2);
        records.insert(records.end(), record.begin(), record.end());
    }
    for (const auto& [name, bytes] : {std::pair{"8-bit sound", sound8}, std::pair{"16-bit sound", sound16},
                                      std::pair{"16-bit counters", counters}, std::pair{"72-byte records", records}}) {
        std::vector<FoundRegion> regions;
        AddDitheredPictures(bytes, 64, 1, regions, nullptr);
        EXPECT_TRUE(regions.empty()) << name << ": width " << regions[0].width << " at " << regions[0].offset;
    }
}

TEST(FindDithers, ExplainedByTheStageThatTookThePictureOrTheRuleThatTurnedSoundAway)
{
    const std::vector<uint8_t> before = RandomBytes(4096, 3), picture = DiffusedPhoto(128, 64, 4).ByteLayout();
    const std::vector<uint8_t> sound = Sound(4096);
    const std::vector<uint8_t> dump = Joined({before, picture, sound});
    FindExplanation inside(before.size() + picture.size() / 2);
    FindOptions options;
    options.explanation = &inside;
    FindRegions(dump, options);
    ASSERT_TRUE(inside.found.has_value());
    EXPECT_EQ(inside.foundBy, FinderStage::Dithers);
    EXPECT_EQ(inside.found->layout, LAYOUT_BYTE);

    FindExplanation inSound(before.size() + picture.size() + sound.size() / 2);
    options.explanation = &inSound;
    FindRegions(dump, options);
    EXPECT_FALSE(inSound.found.has_value());
    const std::vector<ExplainedStep> steps = inSound.Steps();
    const auto rejected = std::find_if(steps.begin(), steps.end(), [](const ExplainedStep& step) {
        return step.stage == FinderStage::Dithers && step.check.rule && !step.check.met;
    });
    ASSERT_NE(rejected, steps.end());
    EXPECT_STREQ(rejected->check.rule, "MAX_DITHER_LOW_CHANGE_SHARE");
}

}
