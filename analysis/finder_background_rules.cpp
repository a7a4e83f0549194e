#include "finder_background_rules.h"

#include "finder_tunables.h"
#include "layout.h"
#include "region_finder.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

bool Drawn(uint8_t b)
{
    return b != 0x00 && b != 0xFF;
}

// The blankest lane of the words of `lanes` bytes, when another lane is drawn; 0 when none is.
// A lane whose bytes and those of every lane after it are all 0x00 pads rows no wider than a word
// and is left out.
double BlankWordLane(std::span<const uint8_t> bytes, int32_t width, size_t lanes)
{
    std::array<size_t, 4> blank{}, zero{}, count{};
    for (size_t i = 0; i < bytes.size(); ++i) {
        blank[i % lanes] += !Drawn(bytes[i]);
        zero[i % lanes] += bytes[i] == 0;
        ++count[i % lanes];
    }
    double blankest = 0, drawn = 1;
    bool padding = static_cast<size_t>(width) <= lanes;
    for (size_t lane = lanes; lane-- > 0;) {
        const double share = static_cast<double>(blank[lane]) / static_cast<double>(std::max<size_t>(count[lane], 1));
        padding = padding && zero[lane] == count[lane];
        drawn = std::min(drawn, share);
        if (!padding)
            blankest = std::max(blankest, share);
    }
    return drawn <= MAX_DRAWN_WORD_LANE_BLANK_SHARE ? blankest : 0.0;
}

Check WordLanes(std::span<const uint8_t> bytes, int32_t width)
{
    const double blankest = std::max(BlankWordLane(bytes, width, 2), BlankWordLane(bytes, width, 4));
    return {"MAX_BLANK_WORD_LANE_SHARE", static_cast<float>(blankest), static_cast<float>(MAX_BLANK_WORD_LANE_SHARE),
            blankest < MAX_BLANK_WORD_LANE_SHARE};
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
    const Check lanes = WordLanes(bytes, region.width);
    if (!lanes.Passed() || region.kind != RegionKind::Font)
        return lanes;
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
