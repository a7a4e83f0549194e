#include "finder_record_fonts.h"

#include "finder_free_spans.h"
#include "finder_parallel.h"
#include "finder_proportional_fonts.h"
#include "finder_tunables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace {

// The bytes of a free span are chained this many at a time on each thread, with a font's worth
// more read past them, so that a chain starting near the end of a piece runs on to its end.
constexpr size_t PIECE_BYTES = size_t{1} << 18;
constexpr size_t PIECE_REACH = MAX_SMALL_FONT_GLYPHS * (MAX_RECORD_GLYPH_WIDTH + 1);

struct Chain {
    size_t begin;
    size_t end;
    size_t records;
};

// The chains of MIN_RECORD_GLYPHS records or more that start in [first, last), read up to `end`,
// each from a byte no record before it in the chain reaches: a width byte from 1 to
// MAX_RECORD_GLYPH_WIDTH, then as many bytes, not all blank.
std::vector<Chain> ChainsIn(std::span<const uint8_t> dump, size_t first, size_t last, size_t end)
{
    const size_t n = end - first;
    // Records chained from each byte, up to 255, read from the end without a branch a byte, as
    // most bytes start no record.
    std::vector<uint8_t> records(n + 1, 0);
    // The blank bytes from i + 1 on.
    size_t blankAfter = 0;
    for (size_t i = n; i-- > 0;) {
        const size_t width = dump[first + i];
        const bool record = width - 1 < MAX_RECORD_GLYPH_WIDTH && i + 1 + width <= n && blankAfter < width;
        records[i] = record ? static_cast<uint8_t>(std::min<uint32_t>(1u + records[std::min(i + 1 + width, n)], UINT8_MAX))
                            : uint8_t{0};
        blankAfter = width == 0 ? blankAfter + 1 : 0;
    }
    // A chain that a record before it chains into is part of a longer one.
    auto reached = [&](size_t i) {
        for (size_t j = i - std::min<size_t>(i, MAX_RECORD_GLYPH_WIDTH + 1); j < i; ++j)
            if (records[j] > 0 && j + 1 + dump[first + j] == i)
                return true;
        return false;
    };
    std::vector<Chain> chains;
    for (size_t i = 0; i < last - first; ++i)
        if (records[i] >= MIN_RECORD_GLYPHS && !reached(i)) {
            // Past 255 records the chain is walked on, up to a font's length.
            size_t at = i, count = 0;
            for (; count < MAX_SMALL_FONT_GLYPHS && records[at] > 0; ++count)
                at += 1 + dump[first + at];
            chains.push_back({first + i, first + at, count});
        }
    return chains;
}

// Whether the records of `chain` look like glyphs.
Check JudgeGlyphs(std::span<const uint8_t> dump, const Chain& chain)
{
    std::array<bool, MAX_RECORD_GLYPH_WIDTH + 1> widths{};
    size_t spaced = 0, neighbours = 0, strokes = 0;
    for (size_t at = chain.begin; at < chain.end; at += 1 + dump[at]) {
        const size_t width = dump[at];
        widths[width] = true;
        spaced += dump[at + width] == 0;
        for (size_t k = at + 1; k < at + width; ++k)
            if (dump[k] != 0 && dump[k + 1] != 0) {
                ++neighbours;
                strokes += (dump[k] & dump[k + 1]) != 0;
            }
    }
    const size_t distinct = static_cast<size_t>(std::count(widths.begin(), widths.end(), true));
    if (distinct < MIN_RECORD_WIDTHS)
        return Failed("MIN_RECORD_WIDTHS", static_cast<double>(distinct), static_cast<double>(MIN_RECORD_WIDTHS));
    const double spacedShare = static_cast<double>(spaced) / static_cast<double>(chain.records);
    if (spacedShare < MIN_SPACED_RECORD_SHARE)
        return Failed("MIN_SPACED_RECORD_SHARE", spacedShare, MIN_SPACED_RECORD_SHARE);
    const double strokeShare = neighbours ? static_cast<double>(strokes) / static_cast<double>(neighbours) : 0.0;
    return AtLeast("MIN_RECORD_STROKE_SHARE", strokeShare, MIN_RECORD_STROKE_SHARE);
}

}

void AddRecordFonts(std::span<const uint8_t> dump, size_t minLength, int32_t threads,
                    std::vector<FoundRegion>& regions, FindExplanation* explanation)
{
    const std::vector<ByteSpan> free = FreeSpans(regions, dump.size());
    const size_t shortest = std::max(minLength, 2 * MIN_RECORD_GLYPHS);
    std::vector<ByteSpan> pieces;
    std::vector<size_t> pieceEnds;
    for (const ByteSpan& span : free)
        if (span.end - span.begin >= shortest)
            for (size_t at = span.begin; at < span.end; at += PIECE_BYTES) {
                pieces.push_back({at, std::min(at + PIECE_BYTES, span.end)});
                pieceEnds.push_back(std::min(at + PIECE_BYTES + PIECE_REACH, span.end));
            }
    std::vector<std::vector<Chain>> chains(pieces.size());
    RunParallel(pieces.size(), threads, [&](size_t p) {
        chains[p] = ChainsIn(dump, pieces[p].begin, pieces[p].end, pieceEnds[p]);
    });
    std::vector<Chain> all;
    for (const std::vector<Chain>& c : chains)
        all.insert(all.end(), c.begin(), c.end());
    // Chains from neighbouring bytes fall into step with the font's: the longest reading wins.
    std::stable_sort(all.begin(), all.end(), [](const Chain& a, const Chain& b) { return a.end - a.begin > b.end - b.begin; });
    std::vector<FoundRegion> fonts;
    for (const Chain& chain : all) {
        if (std::any_of(fonts.begin(), fonts.end(), [&](const FoundRegion& f) {
                return chain.begin < static_cast<size_t>(f.offset + f.length) && static_cast<size_t>(f.offset) < chain.end;
            }))
            continue;
        KeepProportionalFont(chain.begin, chain.end, JudgeGlyphs(dump, chain),
                             std::to_string(chain.records) + " records of a width byte and the columns",
                             FinderStage::ProportionalFonts, minLength, fonts, explanation);
    }
    regions.insert(regions.end(), fonts.begin(), fonts.end());
    std::sort(regions.begin(), regions.end(), [](const FoundRegion& a, const FoundRegion& b) { return a.offset < b.offset; });
}
