#include "layout_merge.h"

#include "finder_tunables.h"
#include "lag_signals.h"
#include "layout.h"
#include "row_widths.h"
#include "upright_glyphs.h"

#include <algorithm>
#include <string>

namespace {

// Drawings of the byte layout join across their band seams far more than this at their width;
// fonts stored row by row, read as bands, hardly do.
constexpr double MAX_ROW_FONT_BAND_SEAM = 0.25;

bool Overlap(const FoundRegion& a, const FoundRegion& b)
{
    return int64_t{a.offset} < int64_t{b.offset} + b.length && int64_t{b.offset} < int64_t{a.offset} + a.length;
}

// Adds `candidate` unless a region it overlaps is preferred to it; the regions it is preferred
// to give way.
template <typename Prefer>
void AddUnlessBeaten(std::vector<FoundRegion>& regions, const FoundRegion& candidate, Prefer prefer)
{
    for (const FoundRegion& region : regions)
        if (Overlap(region, candidate) && !prefer(candidate, region))
            return;
    std::erase_if(regions, [&](const FoundRegion& region) { return Overlap(region, candidate); });
    regions.push_back(candidate);
}

}

std::vector<FoundRegion> MergeLayouts(std::span<const uint8_t> dump, std::vector<FoundRegion> viewer,
                                      const std::vector<FoundRegion>& byteMsb, const std::vector<FoundRegion>& rows)
{
    std::vector<FoundRegion> regions = std::move(viewer);
    // A table of the byte layout whose bytes, read one a row, show its glyphs standing upright is
    // a font stored row by row lying on its side: its cells' blank rows made the blank columns the
    // table was found by. Such tables are reported GLYPHS_PER_ROW glyphs a row.
    for (FoundRegion& region : regions)
        if (region.layout == LAYOUT_BYTE && region.kind == RegionKind::Font && region.width % GLYPHS_PER_ROW == 0 &&
            GlyphsStandUpright(dump.subspan(static_cast<size_t>(region.offset), static_cast<size_t>(region.length)), 1,
                               region.width / GLYPHS_PER_ROW)) {
            region.layout = LAYOUT_ROW;
            region.width = 1;
        }
    // Seams between bands join in one bit order only, and byte-msb readings were kept only where
    // they join in theirs: those win.
    for (const FoundRegion& region : byteMsb)
        AddUnlessBeaten(regions, region, [](const FoundRegion&, const FoundRegion&) { return true; });
    // Pictures of rows wider than a byte were taken only where pixels join across bytes as the
    // byte layout's do not, so they win. A font stored row by row is the byte layout's columns
    // read sideways, and needs more: it holds half the other reading's bytes at least, as a
    // piece of another region that happens to repeat so is no font. Against a font of the byte
    // layout it wins where its glyphs stand upright in the bytes both hold, as that one's then lie
    // on their side.
    // Otherwise it wins where the bands of the bytes both readings hold hardly join, and where
    // the other reading's bytes continue from row to row more than inside each byte, as the
    // stems of glyphs stored row by row run down, where a column's stems run inside its byte.
    // A picture whose own bands join stays, though the font's bytes around it join none: in a
    // resource area the font may run on over the pictures after it.
    const auto rowsWin = [dump](const FoundRegion& row, const FoundRegion& other) {
        if (row.kind == RegionKind::Image)
            return true;
        const auto bytesOf = [dump](int64_t begin, int64_t end) {
            return dump.subspan(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
        };
        const int64_t begin = std::min(row.offset, other.offset);
        const int64_t end = std::max(int64_t{row.offset} + row.length, int64_t{other.offset} + other.length);
        const std::span<const uint8_t> others = bytesOf(other.offset, int64_t{other.offset} + other.length);
        const int64_t sharedBegin = std::max(row.offset, other.offset);
        const int64_t sharedEnd = std::min(int64_t{row.offset} + row.length, int64_t{other.offset} + other.length);
        if (2 * (sharedEnd - sharedBegin) < other.length)
            return false;
        if (other.kind == RegionKind::Font && GlyphsStandUpright(bytesOf(sharedBegin, sharedEnd), row.width))
            return true;
        return BestBandSeam(bytesOf(begin, end)) < MAX_ROW_FONT_BAND_SEAM &&
               (other.kind != RegionKind::Image || BestBandSeam(others) < MAX_ROW_FONT_BAND_SEAM) &&
               RowContinuity(others, row.width)[static_cast<size_t>(row.width)] > InsideByteContinuity(others);
    };
    for (const FoundRegion& region : rows)
        AddUnlessBeaten(regions, region, rowsWin);
    // Glyphs 28 to 32 rows tall, two bytes a row, repeat too little for their windows to read as
    // glyphs, and were found as pictures: whole, they stand upright.
    for (FoundRegion& region : regions)
        if ((region.layout == LAYOUT_ROW || region.layout == LAYOUT_ROW_LSB) && region.kind == RegionKind::Image &&
            region.width == 2 &&
            GlyphsStandUpright(dump.subspan(static_cast<size_t>(region.offset), static_cast<size_t>(region.length)), 2))
            region.kind = RegionKind::Font;
    std::sort(regions.begin(), regions.end(),
              [](const FoundRegion& a, const FoundRegion& b) { return a.offset < b.offset; });
    return regions;
}

void ExplainLayoutMerge(const std::vector<FoundRegion>& merged, FindExplanation& explanation)
{
    const FoundRegion* at = nullptr;
    for (const FoundRegion& region : merged)
        if (explanation.Covers(static_cast<size_t>(region.offset), static_cast<size_t>(region.offset) + static_cast<size_t>(region.length)))
            at = &region;
    const std::optional<FoundRegion>& before = explanation.found;
    if (!at && !before)
        return;
    if (at && before && at->offset == before->offset && at->length == before->length && at->width == before->width &&
        at->layout == before->layout)
        return;
    if (at) {
        explanation.Add({FinderStage::BitOrders, static_cast<size_t>(at->offset),
                         static_cast<size_t>(at->offset) + static_cast<size_t>(at->length),
                         std::string(FindCellLayout(at->layout)->name) + " layout, width " + std::to_string(at->width) +
                             ", the likelier reading of these bytes",
                         {}, *at});
        explanation.found = *at;
        explanation.foundBy = FinderStage::BitOrders;
        return;
    }
    explanation.Add({FinderStage::BitOrders, static_cast<size_t>(before->offset),
                     static_cast<size_t>(before->offset) + static_cast<size_t>(before->length),
                     "given up to a likelier reading in another bit order", Rejected("another bit order"), std::nullopt});
    explanation.found.reset();
}
