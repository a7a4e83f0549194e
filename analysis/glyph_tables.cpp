#include "glyph_tables.h"

#include "finder_tunables.h"
#include "lag_signals.h"
#include "layout.h"
#include "simd_paths.h"
#include "view_state.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr uint32_t BYTE_ROWS = 8;
constexpr uint32_t PACKED_ROWS = 12;

// Pixel columns of bytes: one byte a column in the byte layout; in the packed layout two
// columns a cell, the top four rows in the first byte's halves, the other eight in a byte each.
void Columns(std::span<const uint8_t> bytes, int32_t layout, size_t phase, std::vector<uint16_t>& columns)
{
    if (layout == LAYOUT_BYTE) {
        columns.assign(bytes.begin(), bytes.end());
        return;
    }
    const size_t cells = bytes.size() >= phase ? (bytes.size() - phase) / PACKED_CELL_BYTES : 0;
    columns.resize(2 * cells);
    for (size_t k = 0, c = phase; k < cells; ++k, c += PACKED_CELL_BYTES) {
        columns[2 * k] = static_cast<uint16_t>((bytes[c] & 0x0Fu) | bytes[c + 1] << 4);
        columns[2 * k + 1] = static_cast<uint16_t>((bytes[c] >> 4) | bytes[c + 2] << 4);
    }
}

struct Run {
    size_t first;  // column of the first glyph
    size_t glyphs;
    int32_t pitch;
    size_t good = 0;  // glyphs with ink and a blank separator, where FindRuns counted them
};

struct Evidence {
    double horizontal;  // neighbouring columns of a glyph share their rows' ink
    double vertical;    // neighbouring rows of a column share their ink
    double repeated;    // a column equal to the same column of the glyph before
    double recurring;   // a column equal to the same column of one of the glyphs before
    double stacked;     // a glyph's bottom row continues into the top row of the glyph after
    double blank;       // blank columns between a glyph's inked ones
    double full;        // columns inked from top to bottom
    double baseline;    // glyphs whose ink ends on the row where most glyphs' ink ends
    double capline;     // glyphs whose ink starts on the row where most glyphs' ink starts
};

Evidence Weigh(const std::vector<uint16_t>& columns, const Run& run, uint32_t rows)
{
    const uint32_t mask = (1u << rows) - 1;
    PairCounts across, down, stack;
    uint32_t repeats = 0, recurrences = 0, inked = 0, blank = 0, total = 0, full = 0, glyphs = 0;
    uint32_t tops[16] = {}, bottoms[16] = {};
    const size_t p = static_cast<size_t>(run.pitch);
    for (size_t g = 0; g < run.glyphs; ++g) {
        const size_t at = run.first + g * p;
        // Glyphs with ink in the separator are other data or drawings that fill their cell.
        if (columns[at + p - 1] != 0)
            continue;
        uint32_t ink = 0, inkedColumns = 0;
        size_t left = p, right = 0;
        for (size_t j = 0; j + 1 < p; ++j) {
            ink |= columns[at + j];
            inkedColumns += columns[at + j] != 0;
            if (columns[at + j] != 0) {
                left = std::min(left, j);
                right = j;
            }
        }
        // Blank columns inside a glyph's ink, where a record's zero fields lie too; margins
        // beside narrow letters say nothing.
        if (left < right) {
            total += static_cast<uint32_t>(right - left + 1);
            blank += static_cast<uint32_t>(right - left + 1) - inkedColumns;
        }
        if (ink != 0) {
            ++glyphs;
            ++tops[std::countr_zero(ink)];
            ++bottoms[31 - std::countl_zero(ink)];
        }
        for (size_t j = 0; j + 1 < p; ++j) {
            const uint32_t c = columns[at + j];
            full += c == mask;
            if (g + 1 < run.glyphs) {
                const uint32_t below = columns[at + j + p];
                stack.pairs += 1;
                stack.firstOnes += c >> (rows - 1) & 1u;
                stack.secondOnes += below & 1u;
                stack.bothOnes += c >> (rows - 1) & below & 1u;
            }
            if (c == 0)
                continue;
            ++inked;
            if (g > 0 && columns[at + j - p] == c)
                ++repeats;
            for (size_t back = 1; back <= std::min<size_t>(g, MAX_STORED_BANDS); ++back)
                if (columns[at + j - back * p] == c) {
                    ++recurrences;
                    break;
                }
            down.pairs += rows - 1;
            down.firstOnes += static_cast<uint64_t>(std::popcount(c & (mask >> 1)));
            down.secondOnes += static_cast<uint64_t>(std::popcount(c >> 1));
            down.bothOnes += static_cast<uint64_t>(std::popcount(c & (c >> 1)));
            if (j + 2 < p) {
                const uint32_t next = columns[at + j + 1];
                across.pairs += rows;
                across.firstOnes += static_cast<uint64_t>(std::popcount(c));
                across.secondOnes += static_cast<uint64_t>(std::popcount(next));
                across.bothOnes += static_cast<uint64_t>(std::popcount(c & next));
            }
        }
    }
    const double perGlyph = glyphs ? 1.0 / glyphs : 0.0;
    return {Correlation(across),
            Correlation(down),
            inked ? double(repeats) / inked : 1.0,
            inked ? double(recurrences) / inked : 1.0,
            rows == BYTE_ROWS ? Correlation(stack) : 0.0,
            total ? double(blank) / total : 1.0,
            inked ? double(full) / inked : 1.0,
            *std::max_element(std::begin(bottoms), std::end(bottoms)) * perGlyph,
            *std::max_element(std::begin(tops), std::end(tops)) * perGlyph};
}

// Sparse data with a blank byte at the pitch may carry a font's run on past its end: of the run
// from column `first`, the glyphs up to where their ink most exceeds the least a run must have,
// none where that comes before its first MIN_GLYPHS good glyphs.
size_t InkedGlyphs(const std::vector<uint16_t>& columns, const std::vector<uint32_t>& inkedBefore, size_t first,
                   size_t glyphs, size_t p)
{
    const double minInked = (1 - MAX_BLANK_COLUMNS) * double(p - 1);
    size_t kept = 0, good = 0;
    double surplus = 0, bestSurplus = 0;
    for (size_t g = 0; g < glyphs; ++g) {
        const size_t at = first + g * p;
        if (columns[at + p - 1] != 0 || inkedBefore[at + p - 1] == inkedBefore[at])
            continue;
        ++good;
        surplus += double(inkedBefore[at + p - 1] - inkedBefore[at]) - minInked;
        if (good >= MIN_GLYPHS && surplus > bestSurplus) {
            bestSurplus = surplus;
            kept = g + 1;
        }
    }
    return kept;
}

// `blanks[i]` counts the blank columns just before column i, up to MAX_BLANKS: enough for a
// glyph that is all blank before its separator.
using Blanks = std::vector<uint8_t>;
constexpr uint32_t MAX_BLANKS = MAX_STACKED_BYTE_PITCH;

// Whether the glyph from column `at` has ink before a blank separator.
bool IsGood(const Blanks& blanks, size_t at, size_t p)
{
    return blanks[at + p] != 0 && blanks[at + p - 1] < p - 1;
}

// Most glyphs lie in other data, where a run that opens mostly closes at its first broken glyph,
// as fewer good ones came since than outweigh it, with too few good glyphs to keep: only where
// OUTWEIGHING_GOODS good glyphs follow the first good one since a broken glyph is a run read
// glyph by glyph, from that first one. A run closes at a broken glyph, so the glyphs after it
// are read as if no run had opened; the glyphs before an opening one say nothing.
constexpr int32_t OUTWEIGHING_GOODS = 4;

// Where the run opens whose good glyph from column `at` is the one that reaches
// OUTWEIGHING_GOODS: at the good glyph as many good ones before it.
size_t Opening(const Blanks& blanks, size_t at, size_t p)
{
    for (int32_t goods = 0;; at -= p)
        if (IsGood(blanks, at, p) && goods++ == OUTWEIGHING_GOODS)
            return at;
}

// The openings of the glyphs from column `at` on, among columns [.., to), read without a
// branch a glyph; `goods` counts the good glyphs since the first one after a broken glyph, -1
// while none came.
void AddOpenings(const Blanks& blanks, size_t at, size_t to, size_t p, int32_t goods, std::vector<size_t>& openings)
{
    for (; at + p <= to; at += p) {
        const int32_t inkedSeparator = blanks[at + p] == 0;
        goods = (goods + IsGood(blanks, at, p)) | -inkedSeparator;
        if (goods == OUTWEIGHING_GOODS)
            openings.push_back(Opening(blanks, at, p));
    }
}

// The openings of the glyphs of each first column from `from` on, among columns [from, to).
void FindOpenings(const Blanks& blanks, size_t p, size_t from, size_t to,
                  std::vector<std::vector<size_t>>& openings)
{
    int8_t goods[16];
    std::fill(std::begin(goods), std::end(goods), int8_t{-1});
    size_t at = from;
#if QUARROW_SSE2
    // The glyphs of all first columns side by side, a byte lane each: their separators and
    // first columns are p columns in a row.
    const __m128i zero = _mm_setzero_si128(), reached = _mm_set1_epi8(OUTWEIGHING_GOODS);
    const __m128i blankGlyph = _mm_set1_epi8(static_cast<char>(p - 1));
    const uint32_t lanes = (1u << p) - 1;
    __m128i counts = _mm_set1_epi8(-1);
    // While the glyph of every lane lies within [.., to) and the bytes of all 16 within blanks.
    const size_t glyphsEnd = to + 2 >= 2 * p ? to + 2 - 2 * p : 0;
    const size_t bytesEnd = blanks.size() >= p + 15 ? blanks.size() - p - 15 : 0;
    for (const size_t end = std::min(glyphsEnd, bytesEnd); at < end; at += p) {
        const uint8_t* lanes16 = blanks.data() + at + p - 1;
        const __m128i beforeSeparators = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes16));
        const __m128i inkedSeparator =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes16 + 1)), zero);
        const __m128i noInk = _mm_cmpeq_epi8(_mm_max_epu8(beforeSeparators, blankGlyph), beforeSeparators);
        // Saturated: a count past OUTWEIGHING_GOODS reaches it no more.
        counts = _mm_subs_epi8(counts, _mm_andnot_si128(_mm_or_si128(noInk, inkedSeparator), _mm_set1_epi8(-1)));
        counts = _mm_or_si128(counts, inkedSeparator);
        for (uint32_t hits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(counts, reached))) & lanes; hits;
             hits &= hits - 1) {
            const size_t lane = static_cast<size_t>(std::countr_zero(hits));
            openings[lane].push_back(Opening(blanks, at + lane, p));
        }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(goods), counts);
#endif
    for (size_t lane = 0; lane < p; ++lane)
        AddOpenings(blanks, at + lane, to, p, goods[lane], openings[lane]);
}

// Runs of glyphs of `pitch` columns whose last column is blank, from every first column, among
// columns [from, to). `inkedBefore[i]` counts the inked columns before column i; `bands` says
// whether glyphs may be stored band after band, as in the byte layout; `openings` is room for
// the glyphs' openings.
void FindRuns(const std::vector<uint16_t>& columns, const std::vector<uint32_t>& inkedBefore, const Blanks& blanks,
              int32_t pitch, bool bands, size_t from, size_t to, std::vector<Run>& runs,
              std::vector<std::vector<size_t>>& openings)
{
    const size_t p = static_cast<size_t>(pitch);
    // The run ends where the glyphs after it are no longer mostly good: other data after a
    // table may have a blank byte at the pitch now and then. A broken glyph outweighs as many
    // good ones as make the share of good ones MIN_SEPARATED_SHARE. Where the glyphs since its
    // start are no longer mostly good, the run starts afresh.
    constexpr double BROKEN_WEIGHT = MIN_SEPARATED_SHARE / (1 - MIN_SEPARATED_SHARE);
    static_assert(1.0 + (OUTWEIGHING_GOODS - 1) - BROKEN_WEIGHT < 0 && 1.0 + OUTWEIGHING_GOODS - BROKEN_WEIGHT >= 0 &&
                      OUTWEIGHING_GOODS < MIN_GLYPHS,
                  "the good glyphs that outweigh a broken one");
    openings.resize(MAX_STACKED_BYTE_PITCH);
    for (std::vector<size_t>& lane : openings)
        lane.clear();
    FindOpenings(blanks, p, from, to, openings);
    for (size_t lane = 0; lane < p; ++lane) {
        const size_t firstRun = runs.size();
        size_t next = 0;
        for (const size_t first : openings[lane]) {
            if (first < next)
                continue;
            size_t good = 1, end = first + p, endGood = 1;
            double lead = 1, bestLead = 1;
            uint32_t history = 0;
            size_t at = first + p;
            for (; at + p <= to; at += p) {
                const bool blankSeparator = columns[at + p - 1] == 0;
                history = (history << 1 | !blankSeparator) & 0xFu;
                if (std::popcount(history) >= static_cast<int>(BROKEN_GLYPHS))
                    break;
                if (!blankSeparator) {
                    lead -= BROKEN_WEIGHT;
                    if (lead < 0)
                        break;
                } else if (inkedBefore[at + p - 1] != inkedBefore[at]) {
                    ++good;
                    if (++lead > bestLead) {
                        bestLead = lead;
                        end = at + p;
                        endGood = good;
                    }
                }
            }
            if (endGood >= MIN_GLYPHS)
                runs.push_back({first, (end - first) / p, pitch, endGood});
            next = at + p;
        }
        // Mostly blank runs are padding or zero fields: no need to weigh them. Glyphs stored
        // band after band leave whole bands blank, which count for nothing.
        size_t kept = firstRun;
        for (size_t r = firstRun; r < runs.size(); ++r) {
            Run run = runs[r];
            const size_t inked = inkedBefore[run.first + run.glyphs * p] - inkedBefore[run.first];
            const size_t counted = bands ? run.good : run.glyphs;
            if (double(inked) < (1 - MAX_BLANK_COLUMNS) * double(counted * (p - 1)))
                run.glyphs = bands ? InkedGlyphs(columns, inkedBefore, run.first, run.glyphs, p) : 0;
            if (run.glyphs > 0)
                runs[kept++] = run;
        }
        runs.resize(kept);
        // The same font may go on after a stretch of glyphs that fill their separator, in step
        // with the glyphs before it: the two read as one table too.
        const size_t lastRun = runs.size();
        for (size_t r = firstRun, chain = firstRun; r + 1 < lastRun; ++r) {
            const size_t gapEnd = runs[r].first + (runs[r].glyphs + MAX_CROSSED_GLYPHS) * p;
            if (runs[r + 1].first > gapEnd) {
                chain = r + 1;
                continue;
            }
            const size_t glyphs = (runs[r + 1].first - runs[chain].first) / p + runs[r + 1].glyphs;
            if (glyphs <= MAX_FONT_GLYPHS)
                runs.push_back({runs[chain].first, glyphs, pitch});
        }
    }
}

// Whether the glyphs' ink starts or ends on the same row as records' does.
bool SharesEdges(const Evidence& e, bool packed)
{
    const bool baseline = e.baseline > MAX_SHARED_EDGE, capline = e.capline > MAX_SHARED_EDGE;
    if (!baseline && !capline)
        return false;
    const bool fontStrokes = !packed && baseline != capline && e.repeated >= MIN_SHARED_EDGE_REPEATS &&
                             e.repeated <= MAX_SHARED_EDGE_REPEATS && e.recurring <= MAX_SHARED_EDGE_RECURRENCES;
    return !fontStrokes;
}

// Whether the inked bytes of a byte table are nearly all printable characters: strings of a
// fixed length, each ended by a NUL, have a blank byte at their pitch, but a font's columns are
// characters no more often than other bytes are.
bool IsText(std::span<const uint8_t> bytes)
{
    size_t inked = 0, printable = 0;
    for (const uint8_t b : bytes)
        if (b != 0) {
            ++inked;
            printable += b >= 0x20 && b <= 0x7E;
        }
    return static_cast<double>(printable) > MAX_PRINTABLE_SHARE * static_cast<double>(inked);
}

double Score(const Evidence& e, bool packed)
{
    const bool capitals = (e.baseline > MAX_SHARED_EDGE) != (e.capline > MAX_SHARED_EDGE) &&
                          std::min(e.baseline, e.capline) >= MIN_CAPITALS_OTHER_EDGE;
    const bool sharedEdge = e.baseline > MAX_SHARED_EDGE || e.capline > MAX_SHARED_EDGE;
    const double maxFull = packed      ? MAX_PACKED_FULL_COLUMNS
                           : capitals  ? MAX_CAPITALS_FULL_COLUMNS
                           : sharedEdge ? MAX_SHARED_EDGE_FULL_COLUMNS
                                        : MAX_FULL_COLUMNS;
    if (e.horizontal < MIN_HORIZONTAL || e.blank > MAX_BLANK_COLUMNS || e.full > maxFull || SharesEdges(e, packed) ||
        (e.stacked >= MIN_STACKED_ROWS ? e.recurring : e.repeated) < MIN_REPEATED_COLUMNS)
        return 0;
    return std::clamp(e.horizontal + e.vertical - e.blank - e.repeated, 0.0, 1.0);
}

}

std::vector<GlyphTable> FindGlyphTables(std::span<const uint8_t> bytes, std::span<const ByteSpan> wideSpans)
{
    GlyphTableRoom room;
    return FindGlyphTables(bytes, wideSpans, room);
}

std::vector<GlyphTable> FindGlyphTables(std::span<const uint8_t> bytes, std::span<const ByteSpan> wideSpans,
                                        GlyphTableRoom& room)
{
    std::vector<GlyphTable> tables;
    for (const int32_t layout : {LAYOUT_BYTE, LAYOUT_PACKED}) {
        const bool packed = layout == LAYOUT_PACKED;
        for (size_t phase = 0; phase < (packed ? PACKED_CELL_BYTES : 1); ++phase) {
            Columns(bytes, layout, phase, room.columns);
            const std::vector<uint16_t>& columns = room.columns;
            std::vector<uint32_t>& inkedBefore = room.inkedBefore;
            Blanks& blanks = room.blanks;
            inkedBefore.assign(columns.size() + 1, 0);
            blanks.assign(columns.size() + 1, 0);
            for (size_t i = 0; i < columns.size(); ++i) {
                const bool inked = columns[i] != 0;
                inkedBefore[i + 1] = inkedBefore[i] + inked;
                blanks[i + 1] = inked ? 0 : static_cast<uint8_t>(std::min<uint32_t>(blanks[i] + 1u, MAX_BLANKS));
            }
            std::vector<Run> runs;
            for (int32_t pitch = packed ? MIN_PACKED_PITCH : MIN_BYTE_PITCH;
                 pitch <= (packed ? MAX_PACKED_PITCH : MAX_BYTE_GLYPH_PITCH); pitch += packed ? 2 : 1)
                FindRuns(columns, inkedBefore, blanks, pitch, !packed, 0, columns.size(), runs, room.openings);
            if (!packed)
                for (const ByteSpan& wide : wideSpans)
                    for (int32_t pitch = MAX_BYTE_GLYPH_PITCH + 1; pitch <= MAX_STACKED_BYTE_PITCH; ++pitch)
                        FindRuns(columns, inkedBefore, blanks, pitch, true, wide.begin, std::min(wide.end, columns.size()), runs,
                                 room.openings);
            for (size_t r = 0; r < runs.size(); ++r) {
                const Run run = runs[r];
                const Evidence e = Weigh(columns, run, packed ? PACKED_ROWS : BYTE_ROWS);
                auto toByte = [&](size_t column) {
                    return packed ? phase + column / 2 * PACKED_CELL_BYTES : column;
                };
                const size_t begin = toByte(run.first);
                const size_t end = toByte(run.first + run.glyphs * static_cast<size_t>(run.pitch));
                const double score = Score(e, packed);
                // The shared edge of a long table is evidence against it, which its length
                // does not outweigh.
                const bool shortOfEvidence = packed || run.glyphs < LONG_TABLE_GLYPHS ||
                                             e.baseline > MAX_SHARED_EDGE || e.capline > MAX_SHARED_EDGE;
                const bool unstackedWide = !packed && run.pitch > MAX_BYTE_GLYPH_PITCH && e.stacked < MIN_STACKED_ROWS;
                if (unstackedWide || score < (shortOfEvidence ? MIN_EVIDENCE : MIN_LONG_TABLE_EVIDENCE) ||
                    (!packed && IsText(bytes.subspan(begin, end - begin))))
                    continue;
                tables.push_back({begin, end, run.pitch, layout, score});
                // Records with zero fields read as packed cells with a blank column at the pitch
                // now and then, and carry a packed font's run on past its end: the halves of a
                // packed table, and theirs, are weighed too, and the clearest reading wins.
                if (packed && run.glyphs >= 2 * MIN_HALF_GLYPHS) {
                    const size_t half = run.glyphs / 2;
                    runs.push_back({run.first, half, run.pitch});
                    runs.push_back({run.first + half * static_cast<size_t>(run.pitch), run.glyphs - half, run.pitch});
                }
            }
        }
    }
    // The same table is seen at other pitches and first columns, and in the other layout: the
    // reading with the most evidence wins, its score weighed by the root of its length, as a
    // stretch of a font may read a little clearer than the whole.
    auto evidence = [](const GlyphTable& t) { return t.score * std::sqrt(static_cast<double>(t.end - t.begin)); };
    std::stable_sort(tables.begin(), tables.end(),
                     [&](const GlyphTable& a, const GlyphTable& b) { return evidence(a) > evidence(b); });
    std::vector<GlyphTable> kept;
    for (const GlyphTable& table : tables)
        if (std::none_of(kept.begin(), kept.end(),
                         [&](const GlyphTable& k) { return table.begin < k.end && k.begin < table.end; }))
            kept.push_back(table);
    std::sort(kept.begin(), kept.end(), [](const GlyphTable& a, const GlyphTable& b) { return a.begin < b.begin; });
    return kept;
}
