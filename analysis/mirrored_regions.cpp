#include "mirrored_regions.h"

#include "band_seams.h"
#include "bit_mirror.h"
#include "finder_check.h"
#include "finder_explanation.h"
#include "finder_tunables.h"
#include "glyph_tables.h"
#include "lag_signals.h"
#include "layout.h"
#include "view_state.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <string>

namespace {

// The dump is mirrored a piece at a time, which bounds the copy; pieces overlap by more than
// most pictures are long, and each keeps the regions that start in its own part.
constexpr size_t PIECE_BYTES = size_t{8} << 20;
constexpr size_t PIECE_OVERLAP = size_t{1} << 20;
// A band seam joins in one bit order: the mirrored reading stays only where its seams join this
// much better, at their best width, than those of the bytes as they are at theirs.
constexpr double MIN_SEAM_MARGIN = 0.1;
// And they join well in their own: sparse numbers among zeros join a little in either order.
constexpr double MIN_SEAM = 0.3;

// How much more sharply the glyphs' ink ends on one row than it starts on one, read in the
// byte layout: the share of glyphs on the commonest bottom row less that on the commonest top row,
// less the same of the second commonest. Letters stand on a baseline, with a few descenders
// under it, and start at the cap line or the x-height: read upside down, the two swap.
double BaselineLead(std::span<const uint8_t> bytes, size_t pitch)
{
    std::array<uint32_t, 8> tops{}, bottoms{};
    uint32_t glyphs = 0;
    for (size_t at = 0; at + pitch <= bytes.size(); at += pitch) {
        uint32_t ink = 0;
        for (size_t j = 0; j < pitch; ++j)
            ink |= bytes[at + j];
        if (ink == 0)
            continue;
        ++glyphs;
        ++tops[static_cast<size_t>(std::countr_zero(ink))];
        ++bottoms[static_cast<size_t>(31 - std::countl_zero(ink))];
    }
    if (glyphs < MIN_BASELINE_GLYPHS)
        return 0;
    std::sort(tops.begin(), tops.end(), std::greater<>());
    std::sort(bottoms.begin(), bottoms.end(), std::greater<>());
    return (double(bottoms[0]) - tops[0] - (double(bottoms[1]) - tops[1])) / glyphs;
}

// How much sooner a font the mirrored reading found ends its glyphs' ink on one row in that bit
// order than in the byte layout's; none for other regions.
std::optional<double> MirroredBaselineLead(std::span<const uint8_t> dump, const FoundRegion& font)
{
    if (font.kind != RegionKind::Font || font.width % GLYPHS_PER_ROW != 0 || font.width / GLYPHS_PER_ROW > MAX_BYTE_GLYPH_PITCH)
        return std::nullopt;
    const std::span<const uint8_t> bytes = dump.subspan(static_cast<size_t>(font.offset), static_cast<size_t>(font.length));
    const int32_t pitch = font.width / GLYPHS_PER_ROW;
    // Glyphs taller than a band, stored band after band, end and start on their bands' edges.
    if (ByteBandContinuity(bytes, pitch, pitch)[static_cast<size_t>(pitch)] >= MIN_STACKED_CONTINUITY)
        return std::nullopt;
    return -BaselineLead(bytes, static_cast<size_t>(pitch));
}

}

std::vector<FoundRegion> FindByteMsbRegions(std::span<const uint8_t> dump, const FindOptions& options,
                                            const std::vector<FoundRegion>& viewer)
{
    std::vector<FoundRegion> regions;
    std::vector<uint8_t> mirrored;
    // An explanation speaks of the bytes as they are, which this reading does not see.
    FindExplanation* const explanation =
        options.explanation && options.explanation->Offset() < dump.size() ? options.explanation : nullptr;
    FindOptions mirroredOptions = options;
    mirroredOptions.explanation = nullptr;
    for (size_t begin = 0; begin < dump.size(); begin += PIECE_BYTES) {
        const size_t first = begin - std::min(begin, PIECE_OVERLAP);
        const size_t end = std::min(dump.size(), begin + PIECE_BYTES + PIECE_OVERLAP);
        mirrored.resize(end - first);
        std::transform(dump.begin() + static_cast<ptrdiff_t>(first), dump.begin() + static_cast<ptrdiff_t>(end),
                       mirrored.begin(), [](uint8_t b) { return MIRRORED_BYTE[b]; });
        for (FoundRegion region : FindViewerLayoutRegions(mirrored, mirroredOptions)) {
            const size_t at = first + static_cast<size_t>(region.offset);
            if (region.layout != LAYOUT_BYTE || at < begin || at >= begin + PIECE_BYTES)
                continue;
            // A picture the byte layout found here is weighed whole: a part of it may join in the
            // other bit order by chance.
            size_t spanBegin = at, spanEnd = at + static_cast<size_t>(region.length);
            for (const FoundRegion& found : viewer)
                if (found.layout == LAYOUT_BYTE && static_cast<size_t>(found.offset) < spanEnd &&
                    static_cast<size_t>(found.offset) + static_cast<size_t>(found.length) > spanBegin) {
                    spanBegin = std::min(spanBegin, static_cast<size_t>(found.offset));
                    spanEnd = std::max(spanEnd, static_cast<size_t>(found.offset) + static_cast<size_t>(found.length));
                }
            const std::span<const uint8_t> bytes = dump.subspan(spanBegin, spanEnd - spanBegin);
            const double seam = BestBandSeam(MirroredBytes(bytes));
            region.offset = static_cast<int32_t>(at);
            // A font's glyphs do not continue across its bands in either bit order: it stands
            // the right way up in one.
            const std::optional<double> lead = MirroredBaselineLead(dump, region);
            const Check upright = AtLeast("MIN_MIRRORED_BASELINE_LEAD", lead.value_or(0), MIN_MIRRORED_BASELINE_LEAD);
            const size_t regionEnd = at + static_cast<size_t>(region.length);
            if (lead && explanation && explanation->Covers(at, regionEnd))
                explanation->Add({FinderStage::BitOrders, at, regionEnd,
                                  "byte-msb font, pitch " + std::to_string(region.width / GLYPHS_PER_ROW), upright,
                                  std::nullopt});
            if (!(lead && upright.Passed()) && (seam < MIN_SEAM || seam < BestBandSeam(bytes) + MIN_SEAM_MARGIN))
                continue;
            region.layout = LAYOUT_BYTE_MSB;
            regions.push_back(region);
        }
    }
    return regions;
}
