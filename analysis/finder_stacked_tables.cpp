#include "finder_stacked_tables.h"

#include "finder_parallel.h"
#include "finder_tunables.h"
#include "view_state.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

struct Table {
    size_t begin = 0, end = 0;
    int32_t pitch = 0;
    double surplus = 0;  // the seams inside glyphs less those between them, less the margin, in columns
};

// The longest-lasting surplus of a run of glyphs (Kadane's maximum subarray), glyph by glyph, in
// sixteenths of a column.
struct Run {
    int64_t current = 0, best = 0;
    size_t start = 0, bestStart = 0, bestEnd = 0;

    void Add(int64_t value, size_t glyph)
    {
        // Without a branch: in plain data the sum falls to 0 about as often as not.
        const bool restart = current <= 0;
        start = restart ? glyph : start;
        current = (restart ? 0 : current) + value;
        if (current > best) {
            best = current;
            bestStart = start;
            bestEnd = glyph + 1;
        }
    }
};

constexpr int64_t SIXTEENTHS = 16;

// The clearest table of `pitch` columns in bytes [begin, end), its glyphs starting at every
// `laneStep`-th byte of a band. A band's seam counts the columns whose bottom pixel and the top
// pixel under it in the next band are both set; the seams are counted a chunk at a time.
Table ClearestTable(std::span<const uint8_t> dump, size_t begin, size_t end, int32_t pitch, size_t laneStep)
{
    const size_t w = static_cast<size_t>(pitch), glyph = 2 * w;
    Table table;
    if (end - begin < 3 * glyph)
        return table;
    // Glyphs from band k = parity + 2g of each lane: the seam inside is band k's, the one after it band k + 1's.
    std::array<std::array<Run, 2>, MAX_STACKED_BYTE_PITCH> runs{};
    const int64_t margin = static_cast<int64_t>(STACKED_SEAM_MARGIN * SIXTEENTHS * pitch);
    const size_t chunkGlyphs = STACKED_TABLE_CHUNK_BYTES / glyph;
    std::vector<uint32_t> before(chunkGlyphs * glyph + 2 * glyph + 1);
    // The glyphs whose three bands lie within [begin, end).
    const size_t glyphs = (end - begin - w) / glyph;
    for (size_t first = 0; first < glyphs; first += chunkGlyphs) {
        const size_t count = std::min(chunkGlyphs, glyphs - first);
        const size_t from = begin + first * glyph, to = std::min(end - w, from + (count + 2) * glyph);
        before[0] = 0;
        for (size_t i = from; i < to; ++i)
            before[i - from + 1] = before[i - from] + ((dump[i] >> 7) & dump[i + w] & 1u);
        auto seam = [&](size_t at) { return static_cast<int64_t>(before[at + w] - before[at]); };
        const size_t bytes = to - from;
        for (size_t lane = 0; lane < w; lane += laneStep)
            for (size_t parity = 0; parity < 2; ++parity)
                for (size_t g = 0; g < count; ++g) {
                    const size_t at = lane + parity * w + g * glyph;
                    if (at + glyph + w > bytes)
                        break;
                    runs[lane][parity].Add(SIXTEENTHS * (seam(at) - seam(at + w)) - margin, first + g);
                }
    }
    for (size_t lane = 0; lane < w; lane += laneStep)
        for (size_t parity = 0; parity < 2; ++parity) {
            const Run& run = runs[lane][parity];
            const double surplus = static_cast<double>(run.best) / SIXTEENTHS;
            if (surplus > table.surplus) {
                const size_t glyphStart = begin + lane + parity * w;
                table = {glyphStart + run.bestStart * glyph, glyphStart + run.bestEnd * glyph, pitch, surplus};
            }
        }
    return table;
}

bool IsTable(std::span<const uint8_t> dump, const Table& t)
{
    if (t.pitch == 0)
        return false;
    const size_t glyphs = (t.end - t.begin) / (2 * static_cast<size_t>(t.pitch));
    if (glyphs < MIN_STACKED_TABLE_GLYPHS || t.surplus < MIN_STACKED_SEAM_SURPLUS * static_cast<double>(glyphs) * t.pitch)
        return false;
    const size_t glyph = 2 * static_cast<size_t>(t.pitch);
    size_t mixed = 0, repeated = 0;
    for (size_t i = t.begin; i < t.end; ++i)
        if (dump[i] != 0 && dump[i] != 0xFF) {
            ++mixed;
            repeated += i >= t.begin + glyph && dump[i] == dump[i - glyph];
        }
    return static_cast<double>(mixed) >= MIN_STACKED_TABLE_MIXED_SHARE * static_cast<double>(t.end - t.begin) &&
           static_cast<double>(repeated) <= MAX_STACKED_TABLE_REPEATS * static_cast<double>(mixed);
}

// The tables in bytes [begin, end): the clearest at any pitch, then those before and after it.
void FindTables(std::span<const uint8_t> dump, size_t begin, size_t end, std::vector<Table>& tables)
{
    if (end - begin < MIN_STACKED_TABLE_GLYPHS * 2 * MIN_STACKED_TABLE_PITCH)
        return;
    // Glyphs read a byte off still continue inside in all but one column: the table is looked for
    // every STACKED_TABLE_LANE_STEP bytes, then placed exactly around where it was found.
    Table best;
    for (int32_t pitch = MIN_STACKED_TABLE_PITCH; pitch <= MAX_STACKED_BYTE_PITCH; ++pitch) {
        const Table t = ClearestTable(dump, begin, end, pitch, STACKED_TABLE_LANE_STEP);
        if (IsTable(dump, t) && t.surplus > best.surplus)
            best = t;
    }
    if (best.pitch == 0)
        return;
    const size_t reach = 4 * static_cast<size_t>(best.pitch);
    const Table exact = ClearestTable(dump, std::max(begin, best.begin - std::min(best.begin, reach)),
                                      std::min(end, best.end + reach), best.pitch, 1);
    if (IsTable(dump, exact))
        best = exact;
    tables.push_back(best);
    FindTables(dump, begin, best.begin, tables);
    FindTables(dump, best.end, end, tables);
}

}

void AddStackedGlyphTables(std::span<const uint8_t> dump, const std::vector<ByteSpan>& spans, int32_t threads,
                           std::vector<FoundRegion>& regions, FindExplanation* explanation)
{
    std::vector<ByteSpan> bridged;
    for (const ByteSpan& span : spans)
        if (!bridged.empty() && span.begin <= bridged.back().end + STACKED_TABLE_BRIDGED_BYTES)
            bridged.back().end = span.end;
        else
            bridged.push_back(span);
    std::vector<std::vector<Table>> found(bridged.size());
    RunParallel(bridged.size(), threads, [&](size_t s) { FindTables(dump, bridged[s].begin, bridged[s].end, found[s]); });
    for (const std::vector<Table>& tables : found)
        for (const Table& t : tables) {
            std::erase_if(regions, [&](const FoundRegion& r) {
                const size_t b = static_cast<size_t>(r.offset), e = b + static_cast<size_t>(r.length);
                const size_t shared = std::min(e, t.end) > std::max(b, t.begin) ? std::min(e, t.end) - std::max(b, t.begin) : 0;
                return 2 * shared > e - b;
            });
            const size_t glyphs = (t.end - t.begin) / (2 * static_cast<size_t>(t.pitch));
            const double perColumn = t.surplus / (static_cast<double>(glyphs) * t.pitch);
            regions.push_back({static_cast<int32_t>(t.begin), static_cast<int32_t>(t.end - t.begin), t.pitch, LAYOUT_BYTE,
                               RegionKind::Font, std::min(1.0, perColumn + STACKED_SEAM_MARGIN)});
            if (explanation && explanation->Covers(t.begin, t.end)) {
                explanation->Add({FinderStage::StackedTables, t.begin, t.end,
                                  std::to_string(glyphs) + " glyphs " + std::to_string(t.pitch) + " wide, two bands tall",
                                  AtLeast("MIN_STACKED_SEAM_SURPLUS", perColumn, MIN_STACKED_SEAM_SURPLUS), regions.back()});
                explanation->found = regions.back();
                explanation->foundBy = FinderStage::StackedTables;
            }
        }
}
