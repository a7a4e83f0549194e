#include "finder_joining.h"

#include "band_seams.h"
#include "finder_tunables.h"
#include "glyph_tables.h"
#include "view_state.h"

#include <algorithm>
#include <optional>
#include <cstdint>

std::vector<FoundRegion> JoinNeighbours(const std::vector<FoundRegion>& regions)
{
    std::vector<FoundRegion> joined;
    for (const FoundRegion& region : regions) {
        if (!joined.empty()) {
            FoundRegion& last = joined.back();
            const int64_t gap = int64_t{region.offset} - (int64_t{last.offset} + last.length);
            const size_t reach = std::max({JOINED_GAP_BANDS * BandBytes(region.layout, region.width), JOINED_GAP_BYTES,
                                           region.kind == RegionKind::Font ? JOINED_FONT_GAP_BYTES : 0});
            // A piece of a font whose glyphs happen to continue one another reads at the pitch,
            // another at a row of glyphs: the font reads at both, and at the pitch stacked. Pieces
            // of a picture whose slants differ may read a cell apart: the longer one's width holds.
            const int32_t narrower = std::min(last.width, region.width), wider = std::max(last.width, region.width);
            const bool cellApart = wider - narrower == CellPixels(region.layout);
            const bool sameWidth = last.width == region.width || cellApart ||
                                   (region.kind == RegionKind::Font && narrower > 0 && wider % narrower == 0);
            // Pieces of stacked glyphs read as glyphs or as a narrow picture, by what they hold.
            const bool stackedInStep = region.layout == LAYOUT_BYTE && last.width == region.width &&
                                       region.width > MAX_BYTE_GLYPH_PITCH && region.width < MAX_STACKED_GLYPH_WIDTH &&
                                       (region.offset - last.offset) % region.width == 0 &&
                                       gap <= static_cast<int64_t>(JOINED_STACKED_GAP_BYTES);
            if (last.layout == region.layout &&
                ((sameWidth && last.kind == region.kind && gap <= static_cast<int64_t>(reach)) || stackedInStep)) {
                const double total = static_cast<double>(last.length) + region.length;
                if (region.length > last.length)
                    last.kind = region.kind;
                last.score = (last.score * last.length + region.score * region.length) / total;
                last.width = !cellApart ? narrower : region.length > last.length ? region.width : last.width;
                last.length = region.offset + region.length - last.offset;
                continue;
            }
        }
        joined.push_back(region);
    }
    return joined;
}

void ExplainJoining(const std::vector<FoundRegion>& pieces, const std::vector<FoundRegion>& joined,
                    FindExplanation& explanation)
{
    auto at = [&](const std::vector<FoundRegion>& regions) -> std::optional<FoundRegion> {
        for (const FoundRegion& r : regions)
            if (explanation.Covers(static_cast<size_t>(r.offset), static_cast<size_t>(r.offset) + static_cast<size_t>(r.length)))
                return r;
        return std::nullopt;
    };
    const std::optional<FoundRegion> piece = at(pieces), region = at(joined);
    if (!region)
        return;
    explanation.found = region;
    // The offset lies between the pieces joined.
    explanation.foundBy = FinderStage::Joining;
    // The region a stage took may have given bytes to a later one since: the last stage that
    // took the piece's first byte made it.
    for (const ExplainedStep& step : explanation.Steps())
        if (piece && step.region && step.check.Passed() && step.region->offset == piece->offset)
            explanation.foundBy = step.stage;
    if (!piece || piece->offset != region->offset || piece->length != region->length || piece->width != region->width)
        explanation.Add({FinderStage::Joining, static_cast<size_t>(region->offset),
                         static_cast<size_t>(region->offset) + static_cast<size_t>(region->length),
                         "pieces joined into one region", {}, region});
}
