#include "finder_column_fonts.h"

#include "byte_words.h"
#include "finder_free_spans.h"
#include "finder_parallel.h"
#include "finder_proportional_fonts.h"
#include "finder_tunables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

namespace {

// Free bytes are read this many at a time on each thread, each piece ending where glyphs cannot
// run on (a gap wider than a space) when one comes soon after.
constexpr size_t PIECE_BYTES = size_t{1} << 18;
constexpr size_t PIECE_END_REACH = size_t{1} << 14;

// A run of ink: bytes with no blank byte among them, between blank bytes.
struct InkRun {
    size_t begin;
    size_t end;
    bool onePiece;
    // A row inked in all its columns, MIN_BAR_COLUMNS or more, or more columns than a glyph has.
    bool barred;
};

// The runs of set bits of each column that each seed's bits, or those above and below them,
// touch, indexed by column * 256 + seed: every run of ink is weighed at least once.
constexpr std::array<uint8_t, 256 * 256> RUNS_TOUCHING = [] {
    std::array<uint8_t, 256 * 256> table{};
    for (uint32_t c = 0; c < 256; ++c)
        for (uint32_t s = 0; s < 256; ++s) {
            uint32_t r = (s | s << 1 | s >> 1) & c;
            for (uint32_t wider = (r | r << 1 | r >> 1) & c; wider != r; wider = (r | r << 1 | r >> 1) & c)
                r = wider;
            table[c * 256 + s] = static_cast<uint8_t>(r);
        }
    return table;
}();

uint8_t RunsTouching(uint8_t column, uint8_t seed)
{
    return RUNS_TOUCHING[size_t{column} * 256 + seed];
}

// The first byte from `at` up to `end` that is blank (or, with `blank` false, not blank), read
// eight at a time.
size_t NextByte(std::span<const uint8_t> dump, size_t at, size_t end, bool blank)
{
    constexpr uint64_t LOW = 0x0101010101010101u, HIGH = 0x8080808080808080u;
    for (; at + 8 <= end; at += 8) {
        const uint64_t eight = EightBytes(dump.data() + at);
        const uint64_t found = blank ? (eight - LOW) & ~eight & HIGH : eight;
        if (found != 0)
            return at + static_cast<size_t>(std::countr_zero(found)) / 8;
    }
    while (at < end && (dump[at] == 0) != blank)
        ++at;
    return at;
}

// Whether the set bits of `columns`, side by side, touch one another (diagonals included) as
// one piece, as a glyph's strokes do.
bool IsOnePiece(std::span<const uint8_t> columns)
{
    const size_t n = columns.size();
    std::array<uint8_t, MAX_COLUMN_GLYPH_RUN> reached{};
    reached[0] = RunsTouching(columns[0], static_cast<uint8_t>(columns[0] & (0u - columns[0])));
    // Columns touch only their neighbours: one not reached from the left is reached from nowhere.
    for (size_t j = 1; j < n; ++j) {
        reached[j] = RunsTouching(columns[j], reached[j - 1]);
        if (reached[j] == 0)
            return false;
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t step = 0; step < 2 * n; ++step) {
            const size_t j = step < n ? n - 1 - step : step - n;
            uint8_t r = reached[j];
            if (j > 0)
                r |= RunsTouching(columns[j], reached[j - 1]);
            if (j + 1 < n)
                r |= RunsTouching(columns[j], reached[j + 1]);
            grew |= r != reached[j];
            reached[j] = r;
        }
    }
    for (size_t j = 0; j < n; ++j)
        if (reached[j] != columns[j])
            return false;
    return true;
}

struct Stretch {
    size_t firstRun;
    size_t lastRun;  // past the end
};

// The runs of ink in [begin, end), each parted from the one before by MAX_COLUMN_GLYPH_GAP blank
// bytes at most and no longer than MAX_COLUMN_GLYPH_RUN, grouped as segments: a gap or a run
// beyond those ends one. Each segment of MIN_COLUMN_GLYPHS runs or more goes to `take`.
template <typename Take>
void ForEachSegment(std::span<const uint8_t> dump, size_t begin, size_t end, Take take)
{
    std::vector<InkRun> segment;
    // Whether a run is in one piece is weighed only for segments long enough to be a font.
    auto close = [&] {
        if (segment.size() >= MIN_COLUMN_GLYPHS) {
            for (InkRun& run : segment)
                run.onePiece = IsOnePiece(dump.subspan(run.begin, run.end - run.begin));
            take(segment);
        }
        segment.clear();
    };
    size_t at = begin;
    while (at < end) {
        const size_t gapEnd = NextByte(dump, at, end, false);
        if (gapEnd - at > MAX_COLUMN_GLYPH_GAP)
            close();
        const size_t runEnd = NextByte(dump, gapEnd, end, true);
        if (runEnd == gapEnd)
            break;
        if (runEnd - gapEnd > MAX_COLUMN_GLYPH_RUN) {
            close();
        } else {
            const std::span<const uint8_t> columns = dump.subspan(gapEnd, runEnd - gapEnd);
            uint8_t common = 0xFF;
            for (uint8_t column : columns)
                common &= column;
            const bool barred =
                (columns.size() >= MIN_BAR_COLUMNS && common != 0) || columns.size() > MAX_COLUMN_GLYPH_WIDTH;
            segment.push_back({gapEnd, runEnd, false, barred});
        }
        at = runEnd;
    }
    close();
}

// The stretches of a segment whose every window of COLUMN_GLYPH_WINDOW runs has at most
// MAX_BROKEN_GLYPH_WINDOW_SHARE of them in pieces and MAX_BARRED_GLYPH_WINDOW_SHARE barred, from a
// run in one piece to a run in one piece.
std::vector<Stretch> GlyphStretches(const std::vector<InkRun>& runs)
{
    const size_t window = COLUMN_GLYPH_WINDOW;
    const size_t maxBroken = static_cast<size_t>(MAX_BROKEN_GLYPH_WINDOW_SHARE * static_cast<double>(window));
    const size_t maxBarred = static_cast<size_t>(MAX_BARRED_GLYPH_WINDOW_SHARE * static_cast<double>(window));
    std::vector<bool> good(runs.size(), false);
    size_t broken = 0, barred = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        broken += !runs[i].onePiece;
        barred += runs[i].barred;
        if (i >= window) {
            broken -= !runs[i - window].onePiece;
            barred -= runs[i - window].barred;
        }
        if (i + 1 >= window && broken <= maxBroken && barred <= maxBarred)
            std::fill(good.begin() + static_cast<ptrdiff_t>(i + 1 - window), good.begin() + static_cast<ptrdiff_t>(i + 1),
                      true);
    }
    std::vector<Stretch> stretches;
    for (size_t i = 0; i < runs.size();) {
        if (!good[i] || !runs[i].onePiece) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < runs.size() && good[j])
            ++j;
        size_t last = j;
        while (last > i && !runs[last - 1].onePiece)
            --last;
        stretches.push_back({i, last});
        i = j;
    }
    return stretches;
}

struct Candidate {
    size_t begin;
    size_t end;
    size_t glyphs;
    size_t broken;
    size_t narrow;
    double rowShare;
    // How many times its even share of the inked bytes the lane of 2 or 4 bytes that holds most
    // of them has, the more of the two, and the lane of 8 bytes.
    double laneExcess;
    double lane8Excess;
};

Check JudgeColumns(const Candidate& c)
{
    if (c.glyphs < MIN_COLUMN_GLYPHS)
        return Failed("MIN_COLUMN_GLYPHS", static_cast<double>(c.glyphs), static_cast<double>(MIN_COLUMN_GLYPHS));
    const double glyphs = static_cast<double>(c.glyphs);
    const double narrow = static_cast<double>(c.narrow) / glyphs;
    if (narrow < MIN_NARROW_GLYPH_SHARE)
        return Failed("MIN_NARROW_GLYPH_SHARE", narrow, MIN_NARROW_GLYPH_SHARE);
    if (narrow > MAX_NARROW_GLYPH_SHARE)
        return Failed("MAX_NARROW_GLYPH_SHARE", narrow, MAX_NARROW_GLYPH_SHARE);
    if (c.rowShare > MAX_COLUMN_FONT_ROW_SHARE)
        return Failed("MAX_COLUMN_FONT_ROW_SHARE", c.rowShare, MAX_COLUMN_FONT_ROW_SHARE);
    if (c.laneExcess > MAX_COLUMN_INK_LANE_EXCESS)
        return Failed("MAX_COLUMN_INK_LANE_EXCESS", c.laneExcess, MAX_COLUMN_INK_LANE_EXCESS);
    if (c.lane8Excess > MAX_COLUMN_INK_LANE8_EXCESS)
        return Failed("MAX_COLUMN_INK_LANE8_EXCESS", c.lane8Excess, MAX_COLUMN_INK_LANE8_EXCESS);
    return AtMost("MAX_BROKEN_GLYPH_SHARE", static_cast<double>(c.broken) / glyphs, MAX_BROKEN_GLYPH_SHARE);
}

std::vector<Candidate> CandidatesIn(std::span<const uint8_t> dump, size_t begin, size_t end)
{
    std::vector<Candidate> candidates;
    ForEachSegment(dump, begin, end, [&](const std::vector<InkRun>& runs) {
        for (const Stretch& s : GlyphStretches(runs)) {
            Candidate c{runs[s.firstRun].begin, runs[s.lastRun - 1].end, s.lastRun - s.firstRun, 0, 0, 0.0, 0.0, 0.0};
            std::array<size_t, 8> rows{};
            std::array<size_t, 8> lanes{};
            size_t inked = 0;
            for (size_t r = s.firstRun; r < s.lastRun; ++r) {
                c.broken += !runs[r].onePiece;
                c.narrow += runs[r].end - runs[r].begin == 1;
                for (size_t k = runs[r].begin; k < runs[r].end; ++k, ++inked) {
                    ++lanes[k % 8];
                    for (size_t bit = 0; bit < 8; ++bit)
                        rows[bit] += (dump[k] >> bit) & 1u;
                }
            }
            const double all = static_cast<double>(inked);
            c.rowShare = static_cast<double>(*std::max_element(rows.begin(), rows.end())) / all;
            auto excess = [&](size_t period) {
                double most = 0;
                for (size_t lane = 0; lane < period; ++lane) {
                    size_t at = 0;
                    for (size_t k = lane; k < lanes.size(); k += period)
                        at += lanes[k];
                    most = std::max(most, static_cast<double>(period * at) / all);
                }
                return most;
            };
            c.laneExcess = std::max(excess(2), excess(4));
            c.lane8Excess = excess(8);
            candidates.push_back(c);
        }
    });
    return candidates;
}

// Where a piece starting at `at` of a free span ending at `end` ends.
size_t PieceEnd(std::span<const uint8_t> dump, size_t at, size_t end)
{
    if (end - at <= PIECE_BYTES + PIECE_END_REACH)
        return end;
    const size_t reach = at + PIECE_BYTES + PIECE_END_REACH;
    size_t blank = 0;
    for (size_t k = at + PIECE_BYTES; k < reach; ++k) {
        blank = dump[k] == 0 ? blank + 1 : 0;
        if (blank > MAX_COLUMN_GLYPH_GAP)
            return k;
    }
    return at + PIECE_BYTES;
}

}

void AddColumnFonts(std::span<const uint8_t> dump, size_t minLength, int32_t threads, std::vector<FoundRegion>& regions,
                    FindExplanation* explanation)
{
    std::vector<ByteSpan> pieces;
    for (const ByteSpan& span : FreeSpans(regions, dump.size()))
        if (span.end - span.begin >= minLength)
            for (size_t at = span.begin; at < span.end;) {
                const size_t pieceEnd = PieceEnd(dump, at, span.end);
                pieces.push_back({at, pieceEnd});
                at = pieceEnd;
            }
    std::vector<std::vector<Candidate>> found(pieces.size());
    RunParallel(pieces.size(), threads,
                [&](size_t p) { found[p] = CandidatesIn(dump, pieces[p].begin, pieces[p].end); });
    std::vector<FoundRegion> fonts;
    for (const std::vector<Candidate>& candidates : found)
        for (const Candidate& c : candidates)
            KeepProportionalFont(c.begin, c.end, JudgeColumns(c),
                                 std::to_string(c.glyphs) + " runs of columns, " + std::to_string(c.broken) +
                                     " of them in pieces",
                                 FinderStage::ColumnFonts, minLength, fonts, explanation);
    regions.insert(regions.end(), fonts.begin(), fonts.end());
    std::sort(regions.begin(), regions.end(),
              [](const FoundRegion& a, const FoundRegion& b) { return a.offset < b.offset; });
}
