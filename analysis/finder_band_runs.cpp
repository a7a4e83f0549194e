#include "finder_band_runs.h"

#include "band_seams.h"
#include "block_statistics.h"
#include "finder_tunables.h"
#include "lag_signals.h"
#include "view_state.h"
#include "width_scores.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <optional>

namespace {

// Pixel rows of a band of the byte layout.
constexpr size_t BAND_ROWS = 8;

// The bands of one width being grown, inside [low, high) of the dump.
struct Bands {
    std::span<const uint8_t> dump;
    int32_t layout;
    int32_t width;
    size_t band;
    size_t low;
    size_t high;

    std::span<const uint8_t> At(size_t begin) const { return dump.subspan(begin, band); }
};

bool LooksGraphic(const Bands& bands, size_t begin)
{
    const size_t measured = std::max(bands.band, MIN_MEASURED_BYTES);
    const size_t end = std::min(bands.high, begin + measured);
    const size_t start = end - std::min(end - bands.low, measured);
    return ClassifyBlock(bands.dump.subspan(start, end - start)) != BlockClass::Other;
}

// Steps from `edge` (the first byte past the run, or the run's first byte) forward or back, a few
// seams at a time: one seam of a narrow band holds too few pixels to judge, and a shape that
// starts or ends on a seam breaks that seam alone. Returns the edge past the last joined seam.
size_t GrowJoined(const Bands& bands, size_t edge, bool forward)
{
    const size_t band = bands.band;
    const size_t pooled = std::max<size_t>(1, MIN_POOLED_BYTES / band);
    const size_t maxBlank = std::max(MAX_BLANK_SEAMS, MAX_BLANK_BYTES / band);
    size_t joined = edge;
    size_t blank = 0;
    for (;;) {
        PairCounts counts;
        size_t taken = 0;
        for (; taken < pooled; ++taken) {
            const size_t next = forward ? edge + taken * band : edge - (taken + 1) * band;
            if ((forward && next + band > bands.high) || (!forward && (edge < bands.low + (taken + 1) * band)) ||
                !LooksGraphic(bands, next))
                break;
            const PairCounts one = forward ? CountSeam(bands.At(next - band), bands.At(next), bands.layout)
                                           : CountSeam(bands.At(next), bands.At(next + band), bands.layout);
            counts.pairs += one.pairs;
            counts.firstOnes += one.firstOnes;
            counts.secondOnes += one.secondOnes;
            counts.bothOnes += one.bothOnes;
        }
        if (taken == 0)
            break;
        const Seam seams = JudgeSeam(counts);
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
}

bool AllOf(const Bands& bands, size_t begin, uint8_t value)
{
    const std::span<const uint8_t> b = bands.At(begin);
    return std::all_of(b.begin(), b.end(), [&](uint8_t v) { return v == value; });
}

bool IsEmpty(const Bands& bands, size_t begin)
{
    return AllOf(bands, begin, 0x00) || AllOf(bands, begin, 0xFF);
}

// Whether the bytes read best at one of `widths` among those from MIN_PIECE_WIDTH on.
bool ReadsAt(const Bands& bands, size_t begin, size_t end, std::initializer_list<int32_t> widths)
{
    const int32_t best = BestWidth(PictureScores(bands.dump.subspan(begin, end - begin), bands.layout), MIN_PIECE_WIDTH);
    return std::any_of(widths.begin(), widths.end(), [&](int32_t w) {
        return std::abs(best - w) <= PIECE_WIDTH_REACH * CellPixels(bands.layout);
    });
}

// A sparse screen's pieces (a line of text, an icon) lie apart by empty bands: past a few of
// them, a piece on the same background whose own bands join at this width belongs to the same
// drawing. Returns the edge past the last piece taken from `edge` on, forward or back; `bridged`
// says whether any was, on either side of `seed`.
size_t BridgeGaps(const Bands& bands, size_t edge, bool forward, size_t seedBegin, size_t seedEnd, bool& bridged)
{
    const std::span<const uint8_t> dump = bands.dump;
    const size_t band = bands.band, low = bands.low, high = bands.high;
    for (;;) {
        if (forward ? edge >= high : edge <= low)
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
        const std::span<const uint8_t> closest = bands.At(forward ? far : far - band);
        if (static_cast<size_t>(std::count(closest.begin(), closest.end(), background)) * 2 < band)
            return edge;
        // The piece's bands are counted from where its seam joins best within a band of the
        // gap: the phase the drawing grew at may cut its few bands in two, and the band the
        // gap ends in may begin with other data before a screen's first line of text.
        size_t start = 0;
        double strongest = 0;
        for (size_t moved = 0; moved <= band; moved += PIECE_ALIGN_STEP) {
            const size_t seamAt = forward ? far + moved : far - moved;
            const PairCounts counts = CountSeam(bands.At(seamAt - band), bands.At(seamAt), bands.layout);
            if (JudgeSeam(counts) == Seam::Joined && Correlation(counts) > strongest) {
                strongest = Correlation(counts);
                start = seamAt;
            }
        }
        if (start == 0)
            return edge;
        const size_t reached = GrowJoined(bands, start, forward);
        if (reached == start)
            return edge;
        // A piece of another picture beyond the gap may join at this width too, but reads
        // best at its own. And a seed read at another picture's width must not gather the
        // pieces around it: the drawing reads best at its width too, or at its double or its
        // half, at which it is read again as a whole.
        const int32_t width = bands.width;
        if (!ReadsAt(bands, forward ? start - band : reached, forward ? reached : start + band, {width}) ||
            (!bridged && !ReadsAt(bands, seedBegin, seedEnd, {width, width / 2, 2 * width})))
            return edge;
        bridged = true;
        edge = reached;
    }
}

// The value of a row of the byte layout that is nearly all clear or all set, from the ink of
// its `rowPixels` pixels.
std::optional<uint8_t> SolidRow(int32_t layout, size_t rowInk, size_t rowPixels)
{
    if (layout != LAYOUT_BYTE || rowPixels == 0)
        return std::nullopt;
    if (rowInk * SOLID_ROW_DIVISOR >= rowPixels * (SOLID_ROW_DIVISOR - 1))
        return 0xFF;
    if (rowInk * SOLID_ROW_DIVISOR <= rowPixels)
        return 0x00;
    return std::nullopt;
}

// Whether the first byte other than `paper` within a band from `i` on, forward or back, is
// drawn (neither 0x00 nor 0xFF).
bool DrawnNext(const Bands& bands, size_t i, bool forward, uint8_t paper)
{
    for (size_t k = 0; k < bands.band && (forward ? i + k < bands.high : i - k > bands.low); ++k) {
        const uint8_t v = forward ? bands.dump[i + k] : bands.dump[i - k - 1];
        if (v != paper)
            return v != 0x00 && v != 0xFF;
    }
    return false;
}

// Empty margins of a drawing say nothing, but a picture stored with them is mostly margin
// when its drawing is small: take empty bands at either end, half the joined bands at most,
// of the drawing's paper, or of the value its first or last row has nearly throughout (the
// solid base of a silhouette). Its paper is clear unless most of its pixels are set and more
// of its bytes are full than empty, without the padding that ends inside its first band or
// starts inside its last; padding of the other value lies outside the picture.
void TakeMargins(const Bands& bands, bool screen, BandRun& run)
{
    const std::span<const uint8_t> dump = bands.dump;
    const size_t band = bands.band, low = bands.low, high = bands.high;
    const size_t most = (run.drawnEnd - run.drawnBegin) / 2;
    // Most runs have no empty band beside them, and need no paper.
    if (most < band || !((run.end + band <= high && IsEmpty(bands, run.end)) ||
                         (run.begin >= low + band && IsEmpty(bands, run.begin - band))))
        return;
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
    auto margin = [&](size_t begin, std::optional<uint8_t> edge) {
        return AllOf(bands, begin, paper) || (edge && AllOf(bands, begin, *edge));
    };
    const std::optional<uint8_t> above = SolidRow(bands.layout, top, rowPixels);
    const std::optional<uint8_t> below = SolidRow(bands.layout, bottom, rowPixels);
    // A screen's empty bands beyond half its drawing are its own where drawn bytes follow them
    // within a band: a line of text and an icon may fill a third of a screen or less.
    const size_t reach = screen ? (run.drawnEnd - run.drawnBegin) * SCREEN_MARGIN_DRAWINGS : most;
    size_t after = 0, before = 0;
    while (after + band <= reach && run.end + after + band <= high && margin(run.end + after, below))
        after += band;
    while (before + band <= reach && run.begin >= low + before + band && margin(run.begin - before - band, above))
        before += band;
    const size_t half = most / band * band;
    if (after > half && !DrawnNext(bands, run.end + after, true, paper))
        after = half;
    if (before > half && !DrawnNext(bands, run.begin - before, false, paper))
        before = half;
    run.end += after;
    run.begin -= before;
}

}

BandRun GrowBands(std::span<const uint8_t> dump, size_t seam, int32_t layout, int32_t width, size_t low, size_t high,
                  bool bridgeGaps)
{
    const Bands bands{dump, layout, width, BandBytes(layout, width), low, high};
    const size_t band = bands.band;
    size_t seedBegin = GrowJoined(bands, seam - band, false), seedEnd = GrowJoined(bands, seam + band, true);
    // Seams pooled a few at a time join on the ink of one and carry the empty bands beside it:
    // those are margin, not drawing.
    while (seedBegin + band < seam && IsEmpty(bands, seedBegin))
        seedBegin += band;
    while (seedEnd > seam + band && IsEmpty(bands, seedEnd - band))
        seedEnd -= band;
    // Byte layout only: the pieces' bands are placed byte by byte, which would split the cells of
    // the packed one.
    const bool screen = bridgeGaps && layout == LAYOUT_BYTE;
    bool bridged = false;
    const size_t drawnBegin = screen ? BridgeGaps(bands, seedBegin, false, seedBegin, seedEnd, bridged) : seedBegin;
    const size_t drawnEnd = screen ? BridgeGaps(bands, seedEnd, true, seedBegin, seedEnd, bridged) : seedEnd;
    BandRun run{drawnBegin, drawnEnd, drawnBegin, drawnEnd, bridged};
    TakeMargins(bands, screen, run);
    return run;
}
