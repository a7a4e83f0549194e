#include "width_scores.h"

#include "lag_signals.h"
#include "layout.h"
#include "simd_paths.h"
#include "view_state.h"

#include <algorithm>

namespace {

constexpr int32_t CELL_BYTES = static_cast<int32_t>(PACKED_CELL_BYTES);
// Glyphs narrower than this are too rare to tell from the repetition of plain data.
constexpr int32_t MIN_GLYPH_PITCH = 5;
constexpr int32_t MAX_GLYPH_PITCH = 48;
// Widths either side of the best one that the seams' slants choose among.
constexpr int32_t SLANT_REACH = 3;
// Multiples of a pitch that must repeat as well.
constexpr int32_t PITCH_HARMONICS = 3;

// A picture needs two bands at least for one to continue the other; `pixels` counts the
// pixel columns of the bytes laid out in one row.
int32_t MaxUnits(size_t pixels)
{
    return static_cast<int32_t>(std::min<size_t>(pixels / 2, MAX_SUGGESTED_WIDTH));
}

// A signal of the seams at every width of the layout, in [0, 1], into `scores`: packed cells, two
// pixels wide, give the even widths. The signals take the bytes and the widest width (of the
// packed layout, the bytes, the first cell and the most cells) and write into their last
// argument.
template <typename ByteSignal, typename PackedSignal>
void ScoresAtWidths(std::span<const uint8_t> bytes, int32_t layout, const ByteSignal& byteSignal,
                    const PackedSignal& packedSignal, std::vector<double>& scores)
{
    scores.clear();
    if (layout == LAYOUT_BYTE) {
        byteSignal(bytes, MaxUnits(bytes.size()), scores);
    } else if (layout == LAYOUT_PACKED) {
        const int32_t maxCells = MaxUnits(bytes.size() / PACKED_CELL_BYTES * PACKED_CELL_PIXELS) / PACKED_CELL_PIXELS;
        // The cells' signal spread in place over the widths, from the widest down: cell c moves to
        // width 2 c, past every cell still to move.
        packedSignal(bytes, 0, maxCells, scores);
        const size_t cells = scores.size();
        scores.resize(cells * PACKED_CELL_PIXELS - 1, 0.0);
        for (size_t c = cells; c-- > 1;) {
            scores[c * PACKED_CELL_PIXELS] = scores[c];
            scores[c] = 0.0;
        }
        scores[0] = 0.0;
    }
    for (double& score : scores)
        score = std::clamp(score, 0.0, 1.0);
}

}

std::vector<double> PictureScores(std::span<const uint8_t> bytes, int32_t layout, int32_t firstWidth)
{
    std::vector<double> scores;
    PictureScores(bytes, layout, firstWidth, scores);
    return scores;
}

void PictureScores(std::span<const uint8_t> bytes, int32_t layout, int32_t firstWidth, std::vector<double>& scores)
{
    ScoresAtWidths(
        bytes, layout,
        [&](std::span<const uint8_t> b, int32_t maxWidth, std::vector<double>& out) {
            ByteBandContinuity(b, firstWidth, maxWidth, out);
        },
        [&](std::span<const uint8_t> b, size_t phase, int32_t maxCells, std::vector<double>& out) {
            PackedBandContinuity(b, phase, (firstWidth + PACKED_CELL_PIXELS - 1) / PACKED_CELL_PIXELS, maxCells, out);
        },
        scores);
}

std::vector<double> TwoRowScores(std::span<const uint8_t> bytes, int32_t layout)
{
    std::vector<double> scores;
    ScoresAtWidths(
        bytes, layout,
        [](std::span<const uint8_t> b, int32_t maxWidth, std::vector<double>& out) { out = ByteTwoRowContinuity(b, maxWidth); },
        [](std::span<const uint8_t> b, size_t phase, int32_t maxCells, std::vector<double>& out) {
            out = PackedTwoRowContinuity(b, phase, maxCells);
        },
        scores);
    return scores;
}

void AlignToSlants(std::span<const uint8_t> bytes, int32_t layout, std::vector<double>& scores)
{
    const int32_t best = BestWidth(scores);
    if (best == 0 || (layout != LAYOUT_BYTE && layout != LAYOUT_PACKED))
        return;
    const int32_t aligned = layout == LAYOUT_BYTE ? MatchSeamSlants(bytes, best, SLANT_REACH)
                                                  : PACKED_CELL_PIXELS * MatchPackedSeamSlants(
                                                                             bytes, best / PACKED_CELL_PIXELS, SLANT_REACH);
    if (aligned != best && aligned < static_cast<int32_t>(scores.size()))
        std::swap(scores[best], scores[aligned]);
}

std::vector<double> GlyphPitchScores(std::span<const uint8_t> bytes, int32_t layout)
{
    std::vector<double> scores(MAX_SUGGESTED_WIDTH + 1, 0.0);
    const int32_t step = layout == LAYOUT_PACKED ? CELL_BYTES : 1;
    const int32_t pixelsPerStep = layout == LAYOUT_PACKED ? PACKED_CELL_PIXELS : 1;
    if (layout != LAYOUT_BYTE && layout != LAYOUT_PACKED)
        return scores;
    const int32_t maxSteps =
        std::min<int32_t>(static_cast<int32_t>(bytes.size() / 4 / step), MAX_GLYPH_PITCH * PITCH_HARMONICS + 1);
    if (maxSteps < 3)
        return scores;
    const std::vector<double> similarity = ColumnSimilarity(bytes, maxSteps * step);
    auto peak = [&](int32_t s) {
        return similarity[s * step] - 0.5 * (similarity[(s - 1) * step] + similarity[(s + 1) * step]);
    };
    for (int32_t pitch = std::max(MIN_GLYPH_PITCH / pixelsPerStep, 2); pitch * 2 <= maxSteps; ++pitch) {
        double sum = 0;
        int32_t harmonics = 0;
        for (int32_t k = 1; k <= PITCH_HARMONICS && k * pitch < maxSteps; ++k, ++harmonics)
            sum += peak(k * pitch);
        const int32_t width = pitch * pixelsPerStep;
        if (width <= MAX_SUGGESTED_WIDTH)
            scores[width] = std::clamp(sum / harmonics, 0.0, 1.0);
    }
    return scores;
}

int32_t BestWidth(const std::vector<double>& scores, int32_t first)
{
    const int32_t size = static_cast<int32_t>(scores.size());
#if QUARROW_SSE2
    // The top score four widths a step, then the first width that has it: the first of the
    // widths above all those before it, as below. A score that is no number is never the top.
    __m128d top0 = _mm_setzero_pd(), top1 = _mm_setzero_pd();
    int32_t w = std::max(first, 1);
    for (; w + 4 <= size; w += 4) {
        top0 = _mm_max_pd(_mm_loadu_pd(&scores[w]), top0);
        top1 = _mm_max_pd(_mm_loadu_pd(&scores[w + 2]), top1);
    }
    const __m128d top2 = _mm_max_pd(top0, top1);
    double top = std::max(_mm_cvtsd_f64(top2), _mm_cvtsd_f64(_mm_unpackhi_pd(top2, top2)));
    for (; w < size; ++w)
        top = scores[w] > top ? scores[w] : top;
    if (!(top > 0))
        return 0;
    int32_t best = std::max(first, 1);
    while (scores[best] != top)
        ++best;
    return best;
#else
    // Against the best so far, from 0 on: one comparison a width, seldom true. Index 0 is no width.
    int32_t best = 0;
    double top = 0;
    for (int32_t w = std::max(first, 1); w < size; ++w)
        if (scores[w] > top) {
            top = scores[w];
            best = w;
        }
    return best;
#endif
}
