#include "band_seams.h"

#include "block_statistics.h"
#include "byte_words.h"
#include "lag_signals.h"
#include "layout.h"
#include "view_state.h"
#include "width_scores.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace {

// Set pixels on a seam below which it says nothing.
constexpr uint32_t MIN_SEAM_INK = 3;
// A seam joins when its bottom and top rows correlate at least this much; unrelated bands
// give about 0.
constexpr double MIN_SEAM_CORRELATION = 0.08;
// Empty rows of a drawing: blank seams in a row still belong to it, this many, or as many as
// make up this many bytes of narrow bands.
constexpr size_t MAX_BLANK_SEAMS = 3;
constexpr size_t MAX_BLANK_BYTES = 128;
// Empty bands between the pieces of a sparse screen (4 to 9 did alike on the training corpus),
// and the least background between them, a quarter of a band (an eighth did alike, a half found
// less): a line of text and an icon under it may leave no band empty.
constexpr size_t MAX_BRIDGED_BANDS = 6;
constexpr size_t MIN_GAP_DIVISOR = 4;
// Steps in bytes in which the bands of a piece beyond them are placed.
constexpr size_t PIECE_ALIGN_STEP = 16;
// A piece beyond empty bands is read alone among the widths from this on (narrower rows read as
// continuous in nearly any drawing) and must read best this many cells off the drawing's width
// at most.
constexpr int32_t MIN_PIECE_WIDTH = 8;
constexpr int32_t PIECE_WIDTH_REACH = 3;
constexpr size_t BAND_ROWS = 8;
// A row is solid when at most an eighth of its pixels differ.
constexpr size_t SOLID_ROW_DIVISOR = 8;
// A screen's empty bands ended by drawn bytes belong to it up to this many times its drawing's
// length at each end (1.5 found less; 2.5 and 3 reported background before other pictures).
constexpr size_t SCREEN_MARGIN_DRAWINGS = 2;

void CountPair(PairCounts& counts, uint32_t bottom, uint32_t top)
{
    ++counts.pairs;
    counts.firstOnes += bottom;
    counts.secondOnes += top;
    counts.bothOnes += bottom & top;
}

// Statistics of fewer bytes than this say little, and seams of fewer pixels too.
constexpr size_t MIN_MEASURED_BYTES = 64;
constexpr size_t MIN_POOLED_BYTES = 128;

}

size_t BandBytes(int32_t layout, int32_t width)
{
    const size_t cells = static_cast<size_t>(width);
    return layout == LAYOUT_PACKED ? (cells + 1) / 2 * PACKED_CELL_BYTES : cells;
}

int32_t CellPixels(int32_t layout)
{
    return layout == LAYOUT_PACKED ? 2 : 1;
}

namespace {

PairCounts CountSeam(std::span<const uint8_t> upper, std::span<const uint8_t> lower, int32_t layout)
{
    PairCounts counts;
    if (layout == LAYOUT_PACKED) {
        for (size_t c = 0; c + PACKED_CELL_BYTES <= upper.size() && c + PACKED_CELL_BYTES <= lower.size();
             c += PACKED_CELL_BYTES) {
            CountPair(counts, upper[c + 1] >> 7, lower[c] & 1u);
            CountPair(counts, upper[c + 2] >> 7, (lower[c] >> 4) & 1u);
        }
    } else {
        const size_t pairs = std::min(upper.size(), lower.size());
        size_t i = 0;
        // Eight pairs a word: the bottom row's bits moved onto the top row's.
        for (; i + 8 <= pairs; i += 8) {
            constexpr uint64_t LOW_BITS = 0x0101010101010101u;
            const uint64_t bottom = EightBytes(upper.data() + i) >> 7 & LOW_BITS;
            const uint64_t top = EightBytes(lower.data() + i) & LOW_BITS;
            counts.pairs += 8;
            counts.firstOnes += static_cast<uint64_t>(std::popcount(bottom));
            counts.secondOnes += static_cast<uint64_t>(std::popcount(top));
            counts.bothOnes += static_cast<uint64_t>(std::popcount(bottom & top));
        }
        for (; i < pairs; ++i)
            CountPair(counts, upper[i] >> 7, lower[i] & 1u);
    }
    return counts;
}

Seam Judge(const PairCounts& counts)
{
    if (counts.firstOnes + counts.secondOnes < MIN_SEAM_INK)
        return Seam::Blank;
    const bool joined = Correlation(counts) >= MIN_SEAM_CORRELATION;
    // A row with nearly every pixel set has too few clear ones to show a break: a picture for a
    // display that lights the clear bits has such rows where others have empty ones.
    const uint64_t clearAbove = counts.pairs - counts.firstOnes, clearBelow = counts.pairs - counts.secondOnes;
    if (!joined && std::min(clearAbove, clearBelow) < MIN_SEAM_INK)
        return Seam::Blank;
    return joined ? Seam::Joined : Seam::Broken;
}

}

Seam ClassifySeam(std::span<const uint8_t> upper, std::span<const uint8_t> lower, int32_t layout)
{
    return Judge(CountSeam(upper, lower, layout));
}

uint32_t JoinedSeamInk(std::span<const uint8_t> upper, std::span<const uint8_t> lower, int32_t layout)
{
    const PairCounts counts = CountSeam(upper, lower, layout);
    return Judge(counts) == Seam::Joined ? static_cast<uint32_t>(counts.firstOnes + counts.secondOnes) : 0;
}

BandRun GrowBands(std::span<const uint8_t> dump, size_t seam, int32_t layout, int32_t width, size_t low, size_t high,
                  bool bridgeGaps)
{
    const size_t band = BandBytes(layout, width);
    const size_t pooled = std::max<size_t>(1, MIN_POOLED_BYTES / band);
    const size_t maxBlank = std::max(MAX_BLANK_SEAMS, MAX_BLANK_BYTES / band);
    auto at = [&](size_t begin) { return dump.subspan(begin, band); };
    auto looksGraphic = [&](size_t begin) {
        const size_t measured = std::max(band, MIN_MEASURED_BYTES);
        const size_t end = std::min(high, begin + measured);
        const size_t start = end - std::min(end - low, measured);
        return ClassifyBlock(dump.subspan(start, end - start)) != BlockClass::Other;
    };
    // Steps from `edge` (the first byte past the run, or the run's first byte) in `direction`, a
    // few seams at a time: one seam of a narrow band holds too few pixels to judge, and a shape
    // that starts or ends on a seam breaks that seam alone.
    auto grow = [&](size_t edge, bool forward) {
        size_t joined = edge;
        size_t blank = 0;
        for (;;) {
            PairCounts counts;
            size_t taken = 0;
            for (; taken < pooled; ++taken) {
                const size_t next = forward ? edge + taken * band : edge - (taken + 1) * band;
                if ((forward && next + band > high) || (!forward && (edge < low + (taken + 1) * band)) ||
                    !looksGraphic(next))
                    break;
                const PairCounts one = forward ? CountSeam(at(next - band), at(next), layout)
                                               : CountSeam(at(next), at(next + band), layout);
                counts.pairs += one.pairs;
                counts.firstOnes += one.firstOnes;
                counts.secondOnes += one.secondOnes;
                counts.bothOnes += one.bothOnes;
            }
            if (taken == 0)
                break;
            const Seam seams = Judge(counts);
            if (seams == Seam::Broken || (seams == Seam::Blank && (blank += taken) > maxBlank))
                break;
            edge = forward ? edge + taken * band : edge - taken * band;
            if (seams == Seam::Joined) {
                blank = 0;
                joined = edge;
            }
            if (taken < pooled)
                break;
        }
        return joined;
    };
    auto all = [&](size_t begin, uint8_t value) {
        const std::span<const uint8_t> b = at(begin);
        return std::all_of(b.begin(), b.end(), [&](uint8_t v) { return v == value; });
    };
    auto empty = [&](size_t begin) { return all(begin, 0x00) || all(begin, 0xFF); };
    // Whether the bytes read best at one of `widths` among those from MIN_PIECE_WIDTH on.
    auto readsAt = [&](size_t begin, size_t end, std::initializer_list<int32_t> widths) {
        const int32_t best = BestWidth(PictureScores(dump.subspan(begin, end - begin), layout), MIN_PIECE_WIDTH);
        return std::any_of(widths.begin(), widths.end(), [&](int32_t w) {
            return std::abs(best - w) <= PIECE_WIDTH_REACH * CellPixels(layout);
        });
    };
    size_t seedBegin = grow(seam - band, false), seedEnd = grow(seam + band, true);
    // Seams pooled a few at a time join on the ink of one and carry the empty bands beside it:
    // those are margin, not drawing.
    while (seedBegin + band < seam && empty(seedBegin))
        seedBegin += band;
    while (seedEnd > seam + band && empty(seedEnd - band))
        seedEnd -= band;
    // A sparse screen's pieces (a line of text, an icon) lie apart by empty bands: past a few of
    // them, a piece on the same background whose own bands join at this width belongs to the same
    // drawing. Byte layout only: the piece's bands are placed byte by byte, which would split the
    // cells of the packed one.
    bool bridged = false;
    auto bridge = [&](size_t edge, bool forward) {
        for (;;) {
            if (!bridgeGaps || layout != LAYOUT_BYTE || (forward ? edge >= high : edge <= low))
                return edge;
            const uint8_t background = dump[forward ? edge : edge - 1];
            if (background != 0x00 && background != 0xFF)
                return edge;
            auto isBackground = [&](size_t i) { return dump[i] == background; };
            size_t far = edge, near = edge;
            if (forward) {
                while (far < high && isBackground(far))
                    ++far;
                while (near > low && isBackground(near - 1))
                    --near;
            } else {
                while (far > low && isBackground(far - 1))
                    --far;
                while (near < high && isBackground(near))
                    ++near;
            }
            const size_t gap = forward ? far - near : near - far;
            if (gap < band / MIN_GAP_DIVISOR || gap > MAX_BRIDGED_BANDS * band ||
                (forward ? far + 2 * band > high : far < low + 2 * band))
                return edge;
            const std::span<const uint8_t> closest = at(forward ? far : far - band);
            if (static_cast<size_t>(std::count(closest.begin(), closest.end(), background)) * 2 < band)
                return edge;
            // The piece's bands are counted from where its seam joins best within a band of the
            // gap: the phase the drawing grew at may cut its few bands in two, and the band the
            // gap ends in may begin with other data before a screen's first line of text.
            size_t start = 0;
            double strongest = 0;
            for (size_t moved = 0; moved <= band; moved += PIECE_ALIGN_STEP) {
                const size_t seamAt = forward ? far + moved : far - moved;
                const PairCounts counts = CountSeam(at(seamAt - band), at(seamAt), layout);
                if (Judge(counts) == Seam::Joined && Correlation(counts) > strongest) {
                    strongest = Correlation(counts);
                    start = seamAt;
                }
            }
            if (start == 0)
                return edge;
            const size_t reached = grow(start, forward);
            if (reached == start)
                return edge;
            // A piece of another picture beyond the gap may join at this width too, but reads
            // best at its own. And a seed read at another picture's width must not gather the
            // pieces around it: the drawing reads best at its width too, or at its double or its
            // half, at which it is read again as a whole.
            if (!readsAt(forward ? start - band : reached, forward ? reached : start + band, {width}) ||
                (!bridged && !readsAt(seedBegin, seedEnd, {width, width / 2, 2 * width})))
                return edge;
            bridged = true;
            edge = reached;
        }
    };
    const size_t drawnBegin = bridge(seedBegin, false);
    const size_t drawnEnd = bridge(seedEnd, true);
    BandRun run{drawnBegin, drawnEnd, drawnBegin, drawnEnd, bridged};
    // Empty margins of a drawing say nothing, but a picture stored with them is mostly margin
    // when its drawing is small: take empty bands at either end, half the joined bands at most,
    // of the drawing's paper, or of the value its first or last row has nearly throughout (the
    // solid base of a silhouette). Its paper is clear unless most of its pixels are set and more
    // of its bytes are full than empty, without the padding that ends inside its first band or
    // starts inside its last; padding of the other value lies outside the picture.
    const size_t most = (drawnEnd - drawnBegin) / 2;
    // Most runs have no empty band beside them, and need no paper.
    if (most < band || !((run.end + band <= high && empty(run.end)) || (run.begin >= low + band && empty(run.begin - band))))
        return run;
    size_t first = run.begin, last = run.end;
    if (run.begin > 0 && (dump[run.begin - 1] == 0x00 || dump[run.begin - 1] == 0xFF))
        while (first < last && dump[first] == dump[run.begin - 1])
            ++first;
    if (run.end < dump.size() && (dump[run.end] == 0x00 || dump[run.end] == 0xFF))
        while (last > first && dump[last - 1] == dump[run.end])
            --last;
    size_t ink = 0, clear = 0, set = 0, top = 0, bottom = 0;
    const size_t rowPixels = std::min(band, last - first);
    for (size_t i = first; i < last; ++i) {
        ink += static_cast<size_t>(std::popcount(dump[i]));
        clear += dump[i] == 0x00;
        set += dump[i] == 0xFF;
        top += i < first + rowPixels ? dump[i] & 1u : 0;
        bottom += i >= last - rowPixels ? dump[i] >> 7 : 0;
    }
    const uint8_t paper = 2 * ink > BAND_ROWS * (last - first) && set > clear ? 0xFF : 0x00;
    // The value of a row of the byte layout that is nearly all clear or all set.
    auto solid = [&](size_t rowInk) -> std::optional<uint8_t> {
        if (layout != LAYOUT_BYTE || rowPixels == 0)
            return std::nullopt;
        if (rowInk * SOLID_ROW_DIVISOR >= rowPixels * (SOLID_ROW_DIVISOR - 1))
            return 0xFF;
        if (rowInk * SOLID_ROW_DIVISOR <= rowPixels)
            return 0x00;
        return std::nullopt;
    };
    auto margin = [&](size_t begin, std::optional<uint8_t> edge) { return all(begin, paper) || (edge && all(begin, *edge)); };
    const std::optional<uint8_t> above = solid(top), below = solid(bottom);
    // A screen's empty bands beyond half its drawing are its own where drawn bytes follow them
    // within a band: a line of text and an icon may fill a third of a screen or less.
    const size_t reach = bridgeGaps && layout == LAYOUT_BYTE ? (drawnEnd - drawnBegin) * SCREEN_MARGIN_DRAWINGS : most;
    size_t after = 0, before = 0;
    while (after + band <= reach && run.end + after + band <= high && margin(run.end + after, below))
        after += band;
    while (before + band <= reach && run.begin >= low + before + band && margin(run.begin - before - band, above))
        before += band;
    auto drawnNext = [&](size_t i, bool forward) {
        for (size_t k = 0; k < band && (forward ? i + k < high : i - k > low); ++k) {
            const uint8_t v = forward ? dump[i + k] : dump[i - k - 1];
            if (v != paper)
                return v != 0x00 && v != 0xFF;
        }
        return false;
    };
    const size_t half = most / band * band;
    if (after > half && !drawnNext(run.end + after, true))
        after = half;
    if (before > half && !drawnNext(run.begin - before, false))
        before = half;
    run.end += after;
    run.begin -= before;
    return run;
}
