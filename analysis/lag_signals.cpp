#include "lag_signals.h"

#include "bit_plane.h"
#include "byte_words.h"
#include "layout.h"
#include "scratch_buffer.h"
#include "width_scores.h"
#include "simd_paths.h"

#include <algorithm>
#include <bit>
#include <array>
#include <cmath>
#include <utility>

namespace {

// The widths of a window's reading, whose tables fit in a ScratchBuffer.
constexpr size_t WINDOW_WIDTHS = MAX_SUGGESTED_WIDTH + 1;
// The count of varying bits at which the evidence counts half.
constexpr double EVIDENCE_HALF = 8;
// Outlines tell widths apart better than filled areas do.
constexpr double PIXEL_WEIGHT = 0.4;

}

namespace {

// A count as a double: counts stay far below 2^63, where the signed conversion, one instruction,
// gives the same double as the unsigned one.
double Real(uint64_t count)
{
    return static_cast<double>(static_cast<int64_t>(count));
}

}

double Correlation(const PairCounts& c)
{
    const double n = Real(c.pairs);
    const double a = Real(c.firstOnes);
    const double b = Real(c.secondOnes);
    const double spread = a * (n - a) * b * (n - b);
    if (spread <= 0)
        return 0;
    // A handful of set bits can line up by chance: the rarer side's count weighs the evidence.
    const double rarer = std::min({a, n - a, b, n - b});
    return (n * Real(c.bothOnes) - a * b) / std::sqrt(spread) * rarer / (rarer + EVIDENCE_HALF);
}

namespace {

// Below this many pairs the products of a table's counts are exact in integers as in the
// correlation's doubles, and cheaper.
constexpr uint64_t EXACT_PAIRS = uint64_t{1} << 26;

// AboveChance for a table of fewer than EXACT_PAIRS pairs.
bool AboveChanceExactly(const PairCounts& c)
{
    return c.pairs * c.bothOnes > c.firstOnes * c.secondOnes;
}

// Whether the pairs agree more often than chance has them: the correlation is above 0 then only,
// and need not be computed otherwise where only a correlation above 0 counts.
bool AboveChance(const PairCounts& c)
{
    if (c.pairs < EXACT_PAIRS)
        return AboveChanceExactly(c);
    return Real(c.pairs) * Real(c.bothOnes) > Real(c.firstOnes) * Real(c.secondOnes);
}

// signal[i] = value(i) for every i in [first, count) where above(i), 0 elsewhere. The indices
// are gathered first, so that the chance agreements of plain data, about half of them, cost no
// mispredicted branch around each correlation.
template <typename Above, typename Value>
void FillAboveChance(std::vector<double>& signal, size_t first, size_t count, const Above& above, const Value& value)
{
    ScratchBuffer<uint32_t, WINDOW_WIDTHS> kept(count);
    size_t found = 0;
    for (size_t i = first; i < count; ++i) {
        kept[found] = static_cast<uint32_t>(i);
        found += above(i);
    }
    for (size_t k = 0; k < found; ++k)
        signal[kept[k]] = value(kept[k]);
}

void FillPositiveCorrelations(std::vector<double>& signal, size_t first, const std::vector<PairCounts>& counts)
{
    FillAboveChance(
        signal, first, counts.size(), [&](size_t i) { return AboveChance(counts[i]); },
        [&](size_t i) { return Correlation(counts[i]); });
}

// The band continuity of a width from its pixels' and its outlines' tables. Where the processor
// has two-lane doubles, the two correlations' roots and divisions share the instructions, lane
// by lane as Correlation computes each, and the result is kept at 0 or more without a branch.
double SeamContinuity(const PairCounts& pixels, const PairCounts& outlines)
{
#if QUARROW_SSE2
    auto lanes = [&](uint64_t PairCounts::*count) {
        return _mm_set_pd(Real(outlines.*count), Real(pixels.*count));
    };
    const __m128d n = lanes(&PairCounts::pairs), a = lanes(&PairCounts::firstOnes),
                  b = lanes(&PairCounts::secondOnes), both = lanes(&PairCounts::bothOnes);
    const __m128d clearA = _mm_sub_pd(n, a), clearB = _mm_sub_pd(n, b);
    const __m128d spread = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(a, clearA), b), clearB);
    const __m128d rarer = _mm_min_pd(_mm_min_pd(_mm_min_pd(a, clearA), b), clearB);
    const __m128d agreement = _mm_sub_pd(_mm_mul_pd(n, both), _mm_mul_pd(a, b));
    const __m128d weighed = _mm_div_pd(_mm_mul_pd(_mm_div_pd(agreement, _mm_sqrt_pd(spread)), rarer),
                                       _mm_add_pd(rarer, _mm_set1_pd(EVIDENCE_HALF)));
    const __m128d correlation = _mm_and_pd(weighed, _mm_cmpgt_pd(spread, _mm_setzero_pd()));
    const __m128d weighted = _mm_mul_pd(correlation, _mm_set_pd(1 - PIXEL_WEIGHT, PIXEL_WEIGHT));
    const __m128d sum = _mm_add_sd(weighted, _mm_unpackhi_pd(weighted, weighted));
    return _mm_cvtsd_f64(_mm_max_sd(sum, _mm_setzero_pd()));
#else
    return std::max(0.0, PIXEL_WEIGHT * Correlation(pixels) + (1 - PIXEL_WEIGHT) * Correlation(outlines));
#endif
}

// Pairs (first[i], second[i + lag]) for every i inside both.
void AddPairs(PairCounts& counts, const BitPlane& first, const BitPlane& second, size_t lag)
{
    const size_t n = std::min(first.Size(), second.Size() - lag);
    counts.pairs += n;
    counts.firstOnes += first.CountOnes(0, n);
    counts.secondOnes += second.CountOnes(lag, n);
    counts.bothOnes += first.CountCommon(0, second, lag, n);
}

// AddPairs for every lag in [firstLag, counts.size()) and below the planes' size, to planes of
// one size: each lag pairs one item fewer, so the ones on either side are counted once and then
// updated lag by lag.
void AddPairsAtLags(std::vector<PairCounts>& counts, size_t firstLag, const BitPlane& first, const BitPlane& second)
{
    const size_t size = first.Size();
    if (firstLag >= size)
        return;
    uint64_t firstOnes = first.CountOnes(0, size - (firstLag - 1));
    uint64_t secondOnes = second.CountOnes(firstLag - 1, size - (firstLag - 1));
    ScratchBuffer<uint32_t, WINDOW_WIDTHS> common(counts.size());
    first.CountCommonAtLags(second, firstLag, std::span(common.get(), counts.size()));
    for (size_t lag = firstLag; lag < counts.size() && lag < size; ++lag) {
        const size_t n = size - lag;
        firstOnes -= first.At(n);
        secondOnes -= second.At(lag - 1);
        counts[lag].pairs += n;
        counts[lag].firstOnes += firstOnes;
        counts[lag].secondOnes += secondOnes;
        counts[lag].bothOnes += common[lag];
    }
}

// The ones that each of two pairs of planes of one size, a bottom row and a top row, keep at
// every lag in [first, last): a lag pairs one item fewer, the bottom rows' going down from the
// end and the top rows' up from the start, which are read off words shifted by one item a lag,
// a run of lags to the next end of a word on either side. visit(lag, bottomOnes0, topOnes0,
// bottomOnes1, topOnes1).
template <typename Visit>
void VisitOnesAtLags(const BitPlane& bottom0, const BitPlane& top0, const BitPlane& bottom1, const BitPlane& top1,
                     size_t first, size_t last, const Visit& visit)
{
    const size_t size = top0.Size();
    uint32_t bottomOnes0 = bottom0.CountOnes(0, size - (first - 1));
    uint32_t topOnes0 = top0.CountOnes(first - 1, size - (first - 1));
    uint32_t bottomOnes1 = bottom1.CountOnes(0, size - (first - 1));
    uint32_t topOnes1 = top1.CountOnes(first - 1, size - (first - 1));
    for (size_t lag = first; lag < last;) {
        const size_t down = size - lag, up = lag - 1;
        const size_t run = std::min({last - lag, down % 64 + 1, 64 - up % 64});
        uint64_t bottomItems0 = bottom0.Word(down / 64) << (63 - down % 64);
        uint64_t topItems0 = top0.Word(up / 64) >> (up % 64);
        uint64_t bottomItems1 = bottom1.Word(down / 64) << (63 - down % 64);
        uint64_t topItems1 = top1.Word(up / 64) >> (up % 64);
        for (const size_t end = lag + run; lag < end; ++lag) {
            bottomOnes0 -= static_cast<uint32_t>(bottomItems0 >> 63);
            topOnes0 -= static_cast<uint32_t>(topItems0 & 1);
            bottomOnes1 -= static_cast<uint32_t>(bottomItems1 >> 63);
            topOnes1 -= static_cast<uint32_t>(topItems1 & 1);
            bottomItems0 <<= 1;
            topItems0 >>= 1;
            bottomItems1 <<= 1;
            topItems1 >>= 1;
            visit(lag, bottomOnes0, topOnes0, bottomOnes1, topOnes1);
        }
    }
}

}

std::vector<double> ByteBandContinuity(std::span<const uint8_t> bytes, int32_t firstWidth, int32_t maxWidth)
{
    std::vector<double> continuity;
    ByteBandContinuity(bytes, firstWidth, maxWidth, continuity);
    return continuity;
}

void ByteBandContinuity(std::span<const uint8_t> bytes, int32_t firstWidth, int32_t maxWidth,
                        std::vector<double>& continuity)
{
    const size_t first = static_cast<size_t>(std::max(firstWidth, 1));
    continuity.assign(static_cast<size_t>(std::max(maxWidth, 0)) + 1, 0.0);
    const size_t size = bytes.size();
    const size_t widths = std::min(continuity.size(), size);
    if (first >= widths)
        return;
    const BitPlane bottom(bytes, 0, 1, 7);
    const BitPlane top(bytes, 0, 1, 0);
    // Where a row changes from one cell to the next: an outline carries on into the band below
    // only at the right width, while a filled area matches at nearby widths too.
    const BitPlane bottomChanges = bottom.Changes();
    const BitPlane topChanges = top.Changes();
    // Every entry read below is written first: the buffers are not cleared.
    ScratchBuffer<uint32_t, 2 * WINDOW_WIDTHS> common(2 * widths);
    const std::span<uint32_t> pixelCommon(common.get(), widths);
    const std::span<uint32_t> outlineCommon(common.get() + widths, widths);
    bottom.CountCommonAtLags(top, first, pixelCommon);
    bottomChanges.CountCommonAtLags(topChanges, first, outlineCommon);
    // The ones on either side at each width, kept with the widths above chance.
    struct Seam {
        uint32_t width, bottomOnes, topOnes, bottomChangeOnes, topChangeOnes;
    };
    ScratchBuffer<Seam, WINDOW_WIDTHS> kept(widths - first);
    size_t found = 0;
    // Both tests are taken at every width, as whether the pixels are above chance is as good
    // as random in plain data and a branch on it would be mispredicted half the time.
    const auto keep = [&](const auto& aboveChance) {
        VisitOnesAtLags(bottom, top, bottomChanges, topChanges, first, widths,
                        [&](size_t w, uint32_t bottomOnes, uint32_t topOnes, uint32_t bottomChangeOnes,
                            uint32_t topChangeOnes) {
                            const size_t n = size - w;
                            kept[found] = {static_cast<uint32_t>(w), bottomOnes, topOnes, bottomChangeOnes, topChangeOnes};
                            found += static_cast<size_t>(aboveChance({n, bottomOnes, topOnes, pixelCommon[w]})) |
                                     static_cast<size_t>(aboveChance({n, bottomChangeOnes, topChangeOnes, outlineCommon[w]}));
                        });
    };
    // Each test passed as a lambda of its own, which the loop inlines: a function passed by its
    // name may be called through a pointer once a width.
    if (size < EXACT_PAIRS)
        keep([](const PairCounts& c) { return AboveChanceExactly(c); });
    else
        keep([](const PairCounts& c) { return AboveChance(c); });
    // The correlations apart from the counting, so that their divisions overlap.
    for (size_t k = 0; k < found; ++k) {
        const Seam& seam = kept[k];
        const size_t n = size - seam.width;
        continuity[seam.width] =
            SeamContinuity({n, seam.bottomOnes, seam.topOnes, pixelCommon[seam.width]},
                           {n, seam.bottomChangeOnes, seam.topChangeOnes, outlineCommon[seam.width]});
    }
}

namespace {

// Rows of pixel columns, top to bottom, one plane per row over the cells of a run.
using PixelRows = std::vector<BitPlane>;

// Adds to match[shift + reach] how well the seam at `units` + shift cells per row slants as
// neighbouring rows inside the rows' cells do.
void AddSlantMatch(const PixelRows& rows, int32_t units, int32_t reach, double weight, std::vector<double>& match)
{
    const size_t items = rows.front().Size();
    std::vector<double> inside(2 * static_cast<size_t>(reach) + 1);
    for (int32_t slant = -reach; slant <= reach; ++slant) {
        PairCounts counts;
        const size_t lag = static_cast<size_t>(std::abs(slant));
        for (size_t r = 0; r + 1 < rows.size() && lag < items; ++r) {
            if (slant >= 0)
                AddPairs(counts, rows[r], rows[r + 1], lag);
            else
                AddPairs(counts, rows[r + 1], rows[r], lag);
        }
        inside[slant + reach] = Correlation(counts);
    }
    // The seam at units + d cells for every d in [-2 reach, 2 reach], which the shifts share.
    std::vector<double> seams(4 * static_cast<size_t>(reach) + 1, 0.0);
    for (int32_t d = -2 * reach; d <= 2 * reach; ++d) {
        const size_t lag = static_cast<size_t>(units + d);
        if (lag >= 1 && lag < items) {
            PairCounts counts;
            AddPairs(counts, rows.back(), rows.front(), lag);
            seams[d + 2 * reach] = Correlation(counts);
        }
    }
    for (int32_t shift = -reach; shift <= reach; ++shift) {
        double dot = 0, seamNorm = 0, insideNorm = 0;
        for (int32_t slant = -reach; slant <= reach; ++slant) {
            const double seam = seams[shift + slant + 2 * reach];
            dot += seam * inside[slant + reach];
            seamNorm += seam * seam;
            insideNorm += inside[slant + reach] * inside[slant + reach];
        }
        if (seamNorm > 0 && insideNorm > 0)
            match[shift + reach] += weight * dot / std::sqrt(seamNorm * insideNorm);
    }
}

int32_t BestShift(const std::vector<double>& match, int32_t units, int32_t reach)
{
    const auto best = std::max_element(match.begin(), match.end());
    return units + static_cast<int32_t>(best - match.begin()) - reach;
}

}

int32_t MatchSeamSlants(std::span<const uint8_t> bytes, int32_t width, int32_t reach)
{
    if (bytes.size() < 2 || width - reach < 1)
        return width;
    std::vector<double> match(2 * static_cast<size_t>(reach) + 1, 0.0);
    PixelRows pixels;
    pixels.reserve(8);
    for (int bit = 0; bit < 8; ++bit)
        pixels.emplace_back(bytes, 0, 1, bit);
    AddSlantMatch(pixels, width, reach, PIXEL_WEIGHT, match);
    PixelRows outlines;
    outlines.reserve(pixels.size());
    for (const BitPlane& row : pixels)
        outlines.push_back(row.Changes());
    AddSlantMatch(outlines, width, reach, 1 - PIXEL_WEIGHT, match);
    return BestShift(match, width, reach);
}

int32_t MatchPackedSeamSlants(std::span<const uint8_t> bytes, int32_t cells, int32_t reach)
{
    if (bytes.size() < 6 || cells - reach < 1)
        return cells;
    std::vector<double> match(2 * static_cast<size_t>(reach) + 1, 0.0);
    // The left and the right pixel column of every cell, top row first.
    const CellLayout& packed = CELL_LAYOUTS[LAYOUT_PACKED];
    for (int32_t column = 0; column < packed.cellWidth; ++column) {
        PixelRows rows;
        rows.reserve(static_cast<size_t>(packed.cellHeight));
        for (int32_t row = 0; row < packed.cellHeight; ++row) {
            const CellBit source = packed.PixelAt(column, row);
            rows.emplace_back(bytes, source.byte, PACKED_CELL_BYTES, source.bit);
        }
        AddSlantMatch(rows, cells, reach, 0.5, match);
    }
    return BestShift(match, cells, reach);
}

void PackedBandContinuity(std::span<const uint8_t> bytes, size_t phase, int32_t firstCells, int32_t maxCells,
                          std::vector<double>& continuity)
{
    const size_t first = static_cast<size_t>(std::max(firstCells, 1));
    continuity.assign(static_cast<size_t>(std::max(maxCells, 0)) + 1, 0.0);
    if (phase + 3 > bytes.size())
        return;
    const std::span<const uint8_t> cells = bytes.subspan(phase, (bytes.size() - phase) / PACKED_CELL_BYTES * PACKED_CELL_BYTES);
    const BitPlane leftBottom(cells, 1, 3, 7);
    const BitPlane rightBottom(cells, 2, 3, 7);
    const BitPlane leftTop(cells, 0, 3, 0);
    const BitPlane rightTop(cells, 0, 3, 4);
    const size_t size = leftTop.Size();
    const size_t cellCounts = std::min(continuity.size(), size);
    if (first >= cellCounts)
        return;
    ScratchBuffer<uint32_t, 2 * WINDOW_WIDTHS> common(2 * cellCounts);
    const std::span<uint32_t> leftCommon(common.get(), cellCounts);
    const std::span<uint32_t> rightCommon(common.get() + cellCounts, cellCounts);
    leftBottom.CountCommonAtLags(leftTop, first, leftCommon);
    rightBottom.CountCommonAtLags(rightTop, first, rightCommon);
    // Both columns' pairs in one table.
    struct Seam {
        uint32_t cells, bottomOnes, topOnes;
    };
    ScratchBuffer<Seam, WINDOW_WIDTHS> kept(cellCounts - first);
    size_t found = 0;
    const auto keep = [&](const auto& aboveChance) {
        VisitOnesAtLags(leftBottom, leftTop, rightBottom, rightTop, first, cellCounts,
                        [&](size_t c, uint32_t leftBottomOnes, uint32_t leftTopOnes, uint32_t rightBottomOnes,
                            uint32_t rightTopOnes) {
                            const uint32_t bottom = leftBottomOnes + rightBottomOnes, top = leftTopOnes + rightTopOnes;
                            kept[found] = {static_cast<uint32_t>(c), bottom, top};
                            found += aboveChance({2 * (size - c), bottom, top, uint64_t{leftCommon[c]} + rightCommon[c]});
                        });
    };
    if (2 * size < EXACT_PAIRS)
        keep([](const PairCounts& c) { return AboveChanceExactly(c); });
    else
        keep([](const PairCounts& c) { return AboveChance(c); });
    for (size_t k = 0; k < found; ++k) {
        const Seam& seam = kept[k];
        continuity[seam.cells] = Correlation({2 * (size - seam.cells), seam.bottomOnes, seam.topOnes,
                                              uint64_t{leftCommon[seam.cells]} + rightCommon[seam.cells]});
    }
}

std::vector<double> ByteTwoRowContinuity(std::span<const uint8_t> bytes, int32_t maxWidth)
{
    std::vector<double> continuity(static_cast<size_t>(std::max(maxWidth, 0)) + 1, 0.0);
    const size_t widths = std::min(continuity.size(), bytes.size());
    std::vector<PairCounts> pixels(widths);
    AddPairsAtLags(pixels, 1, BitPlane(bytes, 0, 1, 6), BitPlane(bytes, 0, 1, 0));
    AddPairsAtLags(pixels, 1, BitPlane(bytes, 0, 1, 7), BitPlane(bytes, 0, 1, 1));
    FillPositiveCorrelations(continuity, 1, pixels);
    return continuity;
}

std::vector<double> PackedTwoRowContinuity(std::span<const uint8_t> bytes, size_t phase, int32_t maxCells)
{
    std::vector<double> continuity(static_cast<size_t>(std::max(maxCells, 0)) + 1, 0.0);
    if (phase + 3 > bytes.size())
        return continuity;
    const std::span<const uint8_t> cells = bytes.subspan(phase, (bytes.size() - phase) / PACKED_CELL_BYTES * PACKED_CELL_BYTES);
    const size_t cellCounts = std::min(continuity.size(), cells.size() / PACKED_CELL_BYTES);
    std::vector<PairCounts> counts(cellCounts);
    // Row 10 against row 0 below, row 11 against row 1, in either column.
    for (const auto& [bottomByte, bottomBit, topBit] : {std::array<int, 3>{1, 6, 0}, std::array<int, 3>{2, 6, 4},
                                                        std::array<int, 3>{1, 7, 1}, std::array<int, 3>{2, 7, 5}})
        AddPairsAtLags(counts, 1, BitPlane(cells, static_cast<size_t>(bottomByte), 3, bottomBit),
                       BitPlane(cells, 0, 3, topBit));
    FillPositiveCorrelations(continuity, 1, counts);
    return continuity;
}

double PackedCellRowContinuity(std::span<const uint8_t> bytes, size_t phase)
{
    // Each bit counted of a cell is bit 0 of a byte's lane once its byte is shifted: eight cells
    // at a time, their first, second and third bytes gathered into a word each, are counted by
    // a popcount of a masked word, as windows are read by the hundred thousand. The first bytes
    // of 8 cells lie in lanes 0, 3 and 6 of their first eight bytes, 1, 4 and 7 of the next and
    // 2 and 5 of the last, so three words masked gather them (in another order of lanes, the
    // same for the second and third bytes, read one and two bytes on).
    constexpr uint64_t LANES = 0x0101010101010101u;
    auto eightCells = [&](size_t at) {
        const uint8_t* b = bytes.data() + at;
        return (EightBytes(b) & 0x00FF0000FF0000FFu) | (EightBytes(b + 8) & 0xFF0000FF0000FF00u) |
               (EightBytes(b + 16) & 0x0000FF0000FF0000u);
    };
    auto ones = [](uint64_t lanes) { return static_cast<uint64_t>(std::popcount(lanes & LANES)); };
    uint64_t cells = 0, row3 = 0, row4 = 0, row7 = 0, below = 0, belowRight = 0, across3 = 0, across7 = 0, inside = 0;
    auto count = [&](uint64_t top, uint64_t middle, uint64_t last, uint64_t n) {
        cells += n;
        row3 += ones(top >> 3);
        row4 += ones(top >> 4);
        row7 += ones(top >> 7);
        below += ones(middle);
        belowRight += ones(last);
        across3 += ones(top >> 3 & middle);
        across7 += ones(top >> 7 & last);
        inside += ones(top >> 3 & top >> 4);
    };
    size_t c = phase;
    // The third bytes' last word reads two bytes past the eight cells.
    for (; c + 8 * 3 + 2 <= bytes.size(); c += 8 * 3)
        count(eightCells(c), eightCells(c + 1), eightCells(c + 2), 8);
    for (; c + 3 <= bytes.size(); c += 3)
        count(bytes[c], bytes[c + 1], bytes[c + 2], 1);
    PairCounts acrossCounts, insideCounts;
    acrossCounts.pairs = 2 * cells;
    acrossCounts.firstOnes = row3 + row7;
    acrossCounts.secondOnes = below + belowRight;
    acrossCounts.bothOnes = across3 + across7;
    insideCounts.pairs = cells;
    insideCounts.firstOnes = row3;
    insideCounts.secondOnes = row4;
    insideCounts.bothOnes = inside;
    return Correlation(acrossCounts) - Correlation(insideCounts);
}

double BestBandSeam(std::span<const uint8_t> bytes)
{
    const std::vector<double> seams =
        ByteBandContinuity(bytes, 1, static_cast<int32_t>(std::min<size_t>(MAX_SUGGESTED_WIDTH, bytes.size() / 2)));
    return *std::max_element(seams.begin(), seams.end());
}

std::vector<double> ColumnSimilarity(std::span<const uint8_t> bytes, int32_t maxLag)
{
    std::vector<double> similarity(static_cast<size_t>(std::max(maxLag, 0)) + 1, 0.0);
    std::array<BitPlane, 8> planes = {BitPlane(bytes, 0, 1, 0), BitPlane(bytes, 0, 1, 1), BitPlane(bytes, 0, 1, 2),
                                      BitPlane(bytes, 0, 1, 3), BitPlane(bytes, 0, 1, 4), BitPlane(bytes, 0, 1, 5),
                                      BitPlane(bytes, 0, 1, 6), BitPlane(bytes, 0, 1, 7)};
    for (size_t lag = 1; lag < similarity.size() && lag < bytes.size(); ++lag) {
        const double n = static_cast<double>(bytes.size() - lag);
        double covariance = 0;
        double spread = 0;
        for (const BitPlane& plane : planes) {
            PairCounts counts;
            AddPairs(counts, plane, plane, lag);
            const double a = static_cast<double>(counts.firstOnes) / n;
            const double b = static_cast<double>(counts.secondOnes) / n;
            covariance += static_cast<double>(counts.bothOnes) / n - a * b;
            spread += std::sqrt(a * (1 - a) * b * (1 - b));
        }
        similarity[lag] = spread > 0 ? covariance / spread : 0;
    }
    return similarity;
}
