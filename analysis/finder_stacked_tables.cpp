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
    size_t between = 0;  // bytes between pieces joined, whose seams were not weighed
};

// A picture that parted a table, with the surplus of the table's glyphs over its bytes.
struct Parting {
    ByteSpan picture;
    int32_t pitch = 0;
    double surplus = 0;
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
// pixel under it in the next band are both set; the seams are counted a chunk at a time, in
// `before`, room that the calls share.
Table ClearestTable(std::span<const uint8_t> dump, size_t begin, size_t end, int32_t pitch, size_t laneStep,
                    std::vector<uint32_t>& before)
{
    const size_t w = static_cast<size_t>(pitch), glyph = 2 * w;
    Table table;
    if (end - begin < 3 * glyph)
        return table;
    // Glyphs from band k = parity + 2g of each lane: the seam inside is band k's, the one after it band k + 1's.
    std::array<std::array<Run, 2>, MAX_STACKED_BYTE_PITCH> runs{};
    const int64_t margin = static_cast<int64_t>(STACKED_SEAM_MARGIN * SIXTEENTHS * pitch);
    const size_t chunkGlyphs = STACKED_TABLE_CHUNK_BYTES / glyph;
    // Only the counts of a chunk's bytes are read, each written first.
    before.resize(std::max(before.size(), chunkGlyphs * glyph + 2 * glyph + 1));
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

// The surplus of table t's glyphs, in its alignment, that lie within bytes [from, to), in columns.
double SurplusWithin(std::span<const uint8_t> dump, const Table& t, size_t from, size_t to)
{
    const size_t w = static_cast<size_t>(t.pitch), glyph = 2 * w;
    auto seam = [&](size_t at) {
        int64_t joined = 0;
        for (size_t i = at; i < at + w; ++i)
            joined += (dump[i] >> 7) & dump[i + w] & 1u;
        return joined;
    };
    double surplus = 0;
    for (size_t at = t.begin + (std::max(from, t.begin) - t.begin + glyph - 1) / glyph * glyph;
         at + glyph + w <= std::min(to, t.end); at += glyph)
        surplus += static_cast<double>(seam(at) - seam(at + w)) - STACKED_SEAM_MARGIN * t.pitch;
    return surplus;
}

// The tables in bytes [begin, end): the clearest at any pitch, then those before and after it.
// A picture found inside a table whose bytes are no glyphs of it parts the table: a screen or a
// logo between two fonts of one size. `before` is room for ClearestTable.
void FindTables(std::span<const uint8_t> dump, size_t begin, size_t end, const std::vector<ByteSpan>& pictures,
                std::vector<Table>& tables, std::vector<Parting>& partings, std::vector<uint32_t>& before)
{
    if (end - begin < MIN_STACKED_TABLE_GLYPHS * 2 * MIN_STACKED_TABLE_PITCH)
        return;
    // Glyphs read a byte off still continue inside in all but one column: the table is looked for
    // every STACKED_TABLE_LANE_STEP bytes, then placed exactly around where it was found.
    Table best;
    for (int32_t pitch = MIN_STACKED_TABLE_PITCH; pitch <= MAX_STACKED_BYTE_PITCH; ++pitch) {
        const Table t = ClearestTable(dump, begin, end, pitch, STACKED_TABLE_LANE_STEP, before);
        if (IsTable(dump, t) && t.surplus > best.surplus)
            best = t;
    }
    if (best.pitch == 0)
        return;
    const size_t reach = 4 * static_cast<size_t>(best.pitch);
    const Table exact = ClearestTable(dump, std::max(begin, best.begin - std::min(best.begin, reach)),
                                      std::min(end, best.end + reach), best.pitch, 1, before);
    if (IsTable(dump, exact))
        best = exact;
    for (auto p = std::lower_bound(pictures.begin(), pictures.end(), best.begin,
                                   [](const ByteSpan& picture, size_t at) { return picture.begin < at; });
         p != pictures.end() && p->begin < best.end; ++p)
        if (const double surplus = SurplusWithin(dump, best, p->begin, p->end); p->end <= best.end && surplus <= 0) {
            partings.push_back({*p, best.pitch, surplus});
            FindTables(dump, begin, p->begin, pictures, tables, partings, before);
            FindTables(dump, p->end, end, pictures, tables, partings, before);
            return;
        }
    tables.push_back(best);
    FindTables(dump, begin, best.begin, pictures, tables, partings, before);
    FindTables(dump, best.end, end, pictures, tables, partings, before);
}

// A stretch of a large table that seams less than the margin asks, or reads as no font span for
// further than the spans are bridged, parts it in two: pieces at one pitch, in step, with no
// more between them than the shorter one holds, are one table, unless a picture parted them.
void JoinPieces(std::vector<Table>& tables, const std::vector<ByteSpan>& parted)
{
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.begin < b.begin; });
    std::vector<Table> joined;
    for (const Table& t : tables) {
        if (!joined.empty()) {
            Table& last = joined.back();
            const size_t glyph = 2 * static_cast<size_t>(t.pitch), gap = t.begin - last.end;
            const bool picture = std::any_of(parted.begin(), parted.end(), [&](const ByteSpan& p) {
                return p.begin < t.begin && p.end > last.end;
            });
            if (last.pitch == t.pitch && (t.begin - last.begin) % glyph == 0 &&
                gap <= std::min(last.end - last.begin, t.end - t.begin) && !picture) {
                last.between += gap + t.between;
                last.end = t.end;
                last.surplus += t.surplus;
                continue;
            }
        }
        joined.push_back(t);
    }
    tables = std::move(joined);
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
    std::vector<ByteSpan> pictures;
    for (const FoundRegion& r : regions)
        if (r.kind == RegionKind::Image && r.layout == LAYOUT_BYTE)
            pictures.push_back({static_cast<size_t>(r.offset), static_cast<size_t>(r.offset) + static_cast<size_t>(r.length)});
    std::sort(pictures.begin(), pictures.end(), [](const ByteSpan& a, const ByteSpan& b) { return a.begin < b.begin; });
    std::vector<std::vector<Table>> found(bridged.size());
    std::vector<std::vector<Parting>> partings(bridged.size());
    RunParallelWith<std::vector<uint32_t>>(bridged.size(), threads, [&](size_t s, std::vector<uint32_t>& before) {
        FindTables(dump, bridged[s].begin, bridged[s].end, pictures, found[s], partings[s], before);
    });
    if (explanation)
        for (const std::vector<Parting>& parted : partings)
            for (const Parting& p : parted)
                if (explanation->Covers(p.picture.begin, p.picture.end))
                    // A glyph's two bands hold its columns: a column a byte pair.
                    explanation->Add({FinderStage::StackedTables, p.picture.begin, p.picture.end,
                                      "a table " + std::to_string(p.pitch) + " wide across a picture, parted there",
                                      Failed("STACKED_SEAM_MARGIN",
                                             STACKED_SEAM_MARGIN + 2 * p.surplus / static_cast<double>(p.picture.end - p.picture.begin),
                                             STACKED_SEAM_MARGIN),
                                      std::nullopt});
    std::vector<Table> tables;
    for (const std::vector<Table>& inSpan : found)
        tables.insert(tables.end(), inSpan.begin(), inSpan.end());
    std::vector<ByteSpan> parted;
    for (const std::vector<Parting>& inSpan : partings)
        for (const Parting& p : inSpan)
            parted.push_back(p.picture);
    JoinPieces(tables, parted);
    for (const Table& t : tables) {
        std::erase_if(regions, [&](const FoundRegion& r) {
            const size_t b = static_cast<size_t>(r.offset), e = b + static_cast<size_t>(r.length);
            const size_t shared = std::min(e, t.end) > std::max(b, t.begin) ? std::min(e, t.end) - std::max(b, t.begin) : 0;
            return 2 * shared > e - b;
        });
        const size_t glyphs = (t.end - t.begin) / (2 * static_cast<size_t>(t.pitch));
        const size_t weighed = (t.end - t.begin - t.between) / (2 * static_cast<size_t>(t.pitch));
        const double perColumn = t.surplus / (static_cast<double>(weighed) * t.pitch);
        regions.push_back({static_cast<int32_t>(t.begin), static_cast<int32_t>(t.end - t.begin), t.pitch, LAYOUT_BYTE,
                           RegionKind::Font, std::min(1.0, perColumn + STACKED_SEAM_MARGIN)});
        if (explanation && explanation->Covers(t.begin, t.end)) {
            explanation->Add({FinderStage::StackedTables, t.begin, t.end,
                              std::to_string(glyphs) + " glyphs " + std::to_string(t.pitch) + " wide, two bands tall" +
                                  (t.between ? ", pieces joined across " + std::to_string(t.between) + " bytes" : ""),
                              AtLeast("MIN_STACKED_SEAM_SURPLUS", perColumn, MIN_STACKED_SEAM_SURPLUS), regions.back()});
            explanation->found = regions.back();
            explanation->foundBy = FinderStage::StackedTables;
        }
    }
}
