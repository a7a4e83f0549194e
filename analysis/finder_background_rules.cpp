#include "finder_background_rules.h"

#include "finder_tunables.h"
#include "layout.h"
#include "region_finder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <string>
#include <utility>

namespace {

bool Drawn(uint8_t b)
{
    return b != 0x00 && b != 0xFF;
}

// The last bytes of every row that hold one value, 0x00 or 0xFF, in all rows: the padding of rows
// stored to whole words, in the row layouts, where a width counts bytes; or the second byte of
// glyphs two bytes across that keeps its far half clear.
size_t PaddingBytes(std::span<const uint8_t> bytes, const FoundRegion& region)
{
    if (region.layout != LAYOUT_ROW && region.layout != LAYOUT_ROW_LSB)
        return 0;
    const size_t rowBytes = static_cast<size_t>(region.width);
    // Glyphs 9 to 12 pixels wide, two bytes a row, leave the far half of each row's second byte
    // clear but for a few bytes beside the font, and draw their ninth column only now and then:
    // that byte pads the glyphs' rows.
    if (region.kind == RegionKind::Font && rowBytes == 2) {
        const unsigned far = region.layout == LAYOUT_ROW ? 0x0Fu : 0xF0u;
        size_t clear = 0;
        for (size_t i = 1; i < bytes.size(); i += 2)
            clear += (bytes[i] & far) == 0;
        if (static_cast<double>(clear) >= MIN_PADDED_END_SHARE * static_cast<double>(bytes.size() / 2))
            return 1;
    }
    size_t padding = 0;
    for (; padding + 1 < rowBytes && padding + 1 < sizeof(uint32_t); ++padding) {
        const size_t column = rowBytes - 1 - padding;
        const uint8_t value = bytes[column];
        if (Drawn(value))
            break;
        bool same = true;
        for (size_t i = column; i < bytes.size() && same; i += rowBytes)
            same = bytes[i] == value;
        if (!same)
            break;
    }
    return padding;
}

// The blankest lane of the words of `lanes` bytes, when another lane is drawn; 0 when none is.
// Padding is left out.
double BlankWordLane(std::span<const uint8_t> bytes, size_t rowBytes, size_t padding, size_t lanes)
{
    std::array<size_t, 4> blank{}, count{};
    for (size_t i = 0; i < bytes.size(); ++i)
        if (padding == 0 || i % rowBytes < rowBytes - padding) {
            blank[i % lanes] += !Drawn(bytes[i]);
            ++count[i % lanes];
        }
    double blankest = 0, drawn = 1;
    for (size_t lane = 0; lane < lanes; ++lane)
        if (count[lane] > 0) {
            const double share = static_cast<double>(blank[lane]) / static_cast<double>(count[lane]);
            blankest = std::max(blankest, share);
            drawn = std::min(drawn, share);
        }
    return drawn <= MAX_DRAWN_WORD_LANE_BLANK_SHARE ? blankest : 0.0;
}

Check WordLanes(std::span<const uint8_t> bytes, const FoundRegion& region)
{
    const size_t rowBytes = static_cast<size_t>(std::max(region.width, 1)), padding = PaddingBytes(bytes, region);
    const double blankest =
        std::max(BlankWordLane(bytes, rowBytes, padding, 2), BlankWordLane(bytes, rowBytes, padding, 4));
    return {"MAX_BLANK_WORD_LANE_SHARE", static_cast<float>(blankest), static_cast<float>(MAX_BLANK_WORD_LANE_SHARE),
            blankest < MAX_BLANK_WORD_LANE_SHARE};
}

// The high nibbles of a lane's drawn bytes.
struct LaneNibbles {
    std::array<size_t, 16> count{};
    size_t drawn = 0, bytes = 0;

    // The share of them that the two commonest hold.
    double TopTwoShare() const
    {
        std::array<size_t, 16> sorted = count;
        std::partial_sort(sorted.begin(), sorted.begin() + 2, sorted.end(), std::greater<>());
        return drawn ? static_cast<double>(sorted[0] + sorted[1]) / static_cast<double>(drawn) : 1.0;
    }
};

// In words of `lanes` bytes, the lowest top-two share of a lane's high nibbles where another lane
// is narrow; 1 where none is.
double SpreadBesideNarrowLane(std::span<const uint8_t> bytes, size_t lanes)
{
    std::array<LaneNibbles, 8> lane{};
    for (size_t i = 0; i < bytes.size(); ++i) {
        LaneNibbles& l = lane[i % lanes];
        ++l.bytes;
        if (Drawn(bytes[i])) {
            ++l.count[bytes[i] >> 4];
            ++l.drawn;
        }
    }
    bool narrow = false;
    double spread = 1.0;
    for (size_t k = 0; k < lanes; ++k) {
        const LaneNibbles& l = lane[k];
        if (l.drawn < MIN_NARROW_LANE_DRAWN)
            continue;
        const double share = l.TopTwoShare();
        narrow = narrow || (share >= NARROW_LANE_NIBBLE_SHARE &&
                            static_cast<double>(l.drawn) >= MIN_NARROW_LANE_DRAWN_SHARE * static_cast<double>(l.bytes));
        spread = std::min(spread, share);
    }
    return narrow ? spread : 1.0;
}

// Numbers of one size in words of 2, 4 or 8 bytes. In the row layouts a lane whose length shares a
// factor with the row's is a set of byte columns, and the last column of a picture narrower than
// its rows keeps to a few bits: those lanes are left out.
Check NarrowLanes(std::span<const uint8_t> bytes, const FoundRegion& region)
{
    const bool rows = region.layout == LAYOUT_ROW || region.layout == LAYOUT_ROW_LSB;
    double spread = 1.0;
    for (const size_t lanes : {2, 4, 8})
        if (!rows || std::gcd(static_cast<size_t>(std::max(region.width, 1)), lanes) == 1)
            spread = std::min(spread, SpreadBesideNarrowLane(bytes, lanes));
    return {"MIN_SPREAD_LANE_NIBBLE_SHARE", static_cast<float>(spread), static_cast<float>(MIN_SPREAD_LANE_NIBBLE_SHARE),
            spread > MIN_SPREAD_LANE_NIBBLE_SHARE};
}

// The share of bits that differ between drawn bytes one apart or two (across the columns), and
// between bits of a drawn byte one apart or two (down them), the smaller of the two distances each,
// since a dither's pixels two apart agree; 0 where no drawn bytes are that close.
std::pair<double, double> InkChanges(std::span<const uint8_t> bytes)
{
    double across = 1, down = 1;
    for (const size_t apart : {1, 2}) {
        size_t changed = 0, pairs = 0, bitsChanged = 0, drawn = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (!Drawn(bytes[i]))
                continue;
            ++drawn;
            bitsChanged += static_cast<size_t>(std::popcount(static_cast<uint8_t>((bytes[i] ^ (bytes[i] >> apart)) & (0xFF >> apart))));
            if (i + apart < bytes.size() && Drawn(bytes[i + apart])) {
                changed += static_cast<size_t>(std::popcount(static_cast<uint8_t>(bytes[i] ^ bytes[i + apart])));
                ++pairs;
            }
        }
        across = std::min(across, pairs ? static_cast<double>(changed) / static_cast<double>(8 * pairs) : 0.0);
        down = std::min(down, drawn ? static_cast<double>(bitsChanged) / static_cast<double>((8 - apart) * drawn) : 0.0);
    }
    return {across, down};
}

// In the layouts whose bytes are columns of pixels. A font's columns alone: its glyphs may change
// as much across as code does, strokes of one pixel beside the next glyph's.
Check NoisyInk(std::span<const uint8_t> bytes, const FoundRegion& region)
{
    double noise = 0;
    if (region.layout == LAYOUT_BYTE || region.layout == LAYOUT_BYTE_MSB) {
        const size_t drawn = static_cast<size_t>(std::count_if(bytes.begin(), bytes.end(), Drawn));
        if (static_cast<double>(drawn) >= NOISY_DRAWN_SHARE * static_cast<double>(bytes.size())) {
            const auto [across, down] = InkChanges(bytes);
            noise = region.kind == RegionKind::Font ? down / NOISY_FONT_BIT_CHANGES
                                                    : std::min(across / NOISY_COLUMN_CHANGES, down / NOISY_BIT_CHANGES);
        }
    }
    return {"MAX_NOISY_INK", static_cast<float>(noise), static_cast<float>(MAX_NOISY_INK), noise < MAX_NOISY_INK};
}

// The share of drawn bytes equal to the byte a record back, at the record length that repeats
// most; a record of one byte is a glyph's stroke carried on.
double RecordRepeats(std::span<const uint8_t> bytes)
{
    const size_t drawn = static_cast<size_t>(std::count_if(bytes.begin(), bytes.end(), Drawn));
    size_t most = 0;
    for (size_t length = 2; length <= MAX_RECORD_BYTES && length < bytes.size(); ++length) {
        size_t same = 0;
        for (size_t i = length; i < bytes.size(); ++i)
            same += bytes[i] == bytes[i - length] && Drawn(bytes[i]);
        most = std::max(most, same);
    }
    return drawn ? static_cast<double>(most) / static_cast<double>(drawn) : 0.0;
}

}

Check JudgeBackground(std::span<const uint8_t> dump, const FoundRegion& region)
{
    const std::span<const uint8_t> bytes = dump.subspan(static_cast<size_t>(region.offset), static_cast<size_t>(region.length));
    const Check lanes = WordLanes(bytes, region);
    if (!lanes.Passed())
        return lanes;
    const Check numbers = NarrowLanes(bytes, region);
    if (!numbers.Passed())
        return numbers;
    const Check noise = NoisyInk(bytes, region);
    if (!noise.Passed() || region.kind != RegionKind::Font)
        return noise;
    return AtMost("MAX_FONT_RECORD_REPEATS", RecordRepeats(bytes.first(std::min(bytes.size(), FONT_RECORD_SAMPLE_BYTES))),
                  MAX_FONT_RECORD_REPEATS);
}

void DropBackground(std::span<const uint8_t> dump, std::vector<FoundRegion>& regions, FindExplanation* explanation)
{
    std::erase_if(regions, [&](const FoundRegion& region) {
        const Check check = JudgeBackground(dump, region);
        const size_t begin = static_cast<size_t>(region.offset), end = begin + static_cast<size_t>(region.length);
        if (explanation && explanation->Covers(begin, end)) {
            explanation->Add({FinderStage::Background, begin, end,
                              std::string(FindCellLayout(region.layout)->name) + " layout, width " +
                                  std::to_string(region.width) + ", " + RegionKindName(region.kind),
                              check, std::nullopt});
            if (!check.Passed() && explanation->found && explanation->found->offset == region.offset &&
                explanation->found->layout == region.layout)
                explanation->found.reset();
        }
        return !check.Passed();
    });
}
