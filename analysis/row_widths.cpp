#include "row_widths.h"

#include "byte_words.h"
#include "finder_tunables.h"
#include "lag_signals.h"
#include "simd_paths.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>

std::vector<double> RowContinuity(std::span<const uint8_t> bytes, int32_t maxRowBytes)
{
    // A row under a row is the same bit of the byte a row length on: the correlation of each bit
    // with itself at that lag, pooled over the eight bits as the byte layout's repeated columns
    // are (ColumnSimilarity). Pairs set in both are counted eight bytes at a time, as the pooled
    // covariance needs only their sum; each bit's densities come from its count in all bytes.
    const size_t size = bytes.size();
    constexpr uint64_t LOW_BITS = 0x0101010101010101u;
    std::array<uint32_t, 8> total{}, head{}, tail{};
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const uint64_t eight = EightBytes(&bytes[i]);
        for (size_t k = 0; k < 8; ++k)
            total[k] += static_cast<uint32_t>(std::popcount((eight >> k) & LOW_BITS));
    }
    for (; i < size; ++i)
        for (size_t k = 0; k < 8; ++k)
            total[k] += (bytes[i] >> k) & 1u;
    std::vector<double> continuity(static_cast<size_t>(std::max(maxRowBytes, 0)) + 1, 0.0);
    // A lag whose covariance is not above 0 stays at 0 whatever the spread: the densities of the
    // others are kept, and their roots taken apart from the counting, without a branch a lag.
    struct Densities {
        std::array<double, 8> a, b;
        double covariance;
        size_t lag;
    };
    const size_t lags = std::min(continuity.size(), size);
    const auto kept = std::make_unique_for_overwrite<Densities[]>(lags);
    size_t found = 0;
    for (size_t lag = 1; lag < lags; ++lag) {
        // The first `lag` bytes pair with none before them, the last `lag` with none after.
        for (size_t k = 0; k < 8; ++k) {
            head[k] += (bytes[lag - 1] >> k) & 1u;
            tail[k] += (bytes[size - lag] >> k) & 1u;
        }
        const size_t n = size - lag;
        uint64_t both = 0;
        size_t at = 0;
        for (; at + 8 <= n; at += 8)
            both += static_cast<uint64_t>(std::popcount(EightBytes(&bytes[at]) & EightBytes(&bytes[at + lag])));
        for (; at < n; ++at)
            both += static_cast<uint64_t>(std::popcount(static_cast<unsigned>(bytes[at] & bytes[at + lag])));
        const double pairs = static_cast<double>(n);
        Densities& d = kept[found];
        double covariance = static_cast<double>(both) / pairs;
#if QUARROW_SSE2
        // Two bits a division, as the eight bits' sixteen divisions weigh most of a lag.
        const __m128d lanePairs = _mm_set1_pd(pairs);
        for (size_t k = 0; k < 8; k += 2) {
            const __m128d a = _mm_div_pd(_mm_set_pd(total[k + 1] - tail[k + 1], total[k] - tail[k]), lanePairs);
            const __m128d b = _mm_div_pd(_mm_set_pd(total[k + 1] - head[k + 1], total[k] - head[k]), lanePairs);
            _mm_storeu_pd(&d.a[k], a);
            _mm_storeu_pd(&d.b[k], b);
            const __m128d ab = _mm_mul_pd(a, b);
            covariance -= _mm_cvtsd_f64(ab);
            covariance -= _mm_cvtsd_f64(_mm_unpackhi_pd(ab, ab));
        }
#else
        for (size_t k = 0; k < 8; ++k) {
            d.a[k] = (total[k] - tail[k]) / pairs;
            d.b[k] = (total[k] - head[k]) / pairs;
            covariance -= d.a[k] * d.b[k];
        }
#endif
        d.covariance = covariance;
        d.lag = lag;
        found += covariance > 0;
    }
    for (size_t f = 0; f < found; ++f) {
        const Densities& d = kept[f];
        double spread = 0;
#if QUARROW_SSE2
        const __m128d one = _mm_set1_pd(1);
        for (size_t k = 0; k < 8; k += 2) {
            const __m128d a = _mm_loadu_pd(&d.a[k]), b = _mm_loadu_pd(&d.b[k]);
            const __m128d root =
                _mm_sqrt_pd(_mm_mul_pd(_mm_mul_pd(_mm_mul_pd(a, _mm_sub_pd(one, a)), b), _mm_sub_pd(one, b)));
            spread += _mm_cvtsd_f64(root);
            spread += _mm_cvtsd_f64(_mm_unpackhi_pd(root, root));
        }
#else
        for (size_t k = 0; k < 8; ++k)
            spread += std::sqrt(d.a[k] * (1 - d.a[k]) * d.b[k] * (1 - d.b[k]));
#endif
        continuity[d.lag] = spread > 0 ? std::max(d.covariance / spread, 0.0) : 0.0;
    }
    return continuity;
}

namespace {

// Areas of a picture run on along its rows, so that bytes beside each other can be more alike
// than rows one under the other. Where one byte leads, the best row length that stands out above
// the lengths a byte either side of it leads instead, if rows two under it are less alike, as a
// drawing's are (glyphs repeating glyph after glyph are alike at every multiple of a glyph), and
// if it is not a multiple of a shorter length that stands out so.
// The continuity runs to two rows under the widest row at least.
void LeadWithStandingRow(std::vector<WidthCandidate>& candidates, const std::vector<double>& continuity, int32_t widest)
{
    const auto at = [&](int32_t lag) { return continuity[static_cast<size_t>(lag)]; };
    const auto peakAt = [&](int32_t lag) { return at(lag) - std::max(at(lag - 1), at(lag + 1)); };
    int32_t best = 0;
    for (int32_t width = MIN_STANDING_ROW_BYTES; width <= widest; ++width) {
        bool multiple = false;
        for (int32_t part = MIN_STANDING_ROW_BYTES; part < width && !multiple; ++part)
            multiple = width % part == 0 && peakAt(part) >= peakAt(width) / 2;
        const bool decays = at(2 * width) < MAX_TWO_ROWS_SHARE * at(width);
        if (peakAt(width) > MIN_ROW_PEAK && at(width) >= MIN_ROW_PEAK_SHARE * candidates.front().score && decays &&
            !multiple && (best == 0 || at(width) > at(best)))
            best = width;
    }
    const auto it = std::find_if(candidates.begin(), candidates.end(), [best](const WidthCandidate& c) { return c.width == best; });
    if (best > 0 && it != candidates.end())
        std::rotate(candidates.begin(), it, it + 1);
}

}

std::vector<WidthCandidate> SuggestRowWidths(std::span<const uint8_t> bytes, size_t count)
{
    // Two rows at least, so that one lies under the other.
    const int32_t widest = static_cast<int32_t>(std::min<size_t>(MAX_ROW_BYTES, bytes.size() / 2));
    const std::vector<double> continuity = RowContinuity(bytes, 2 * widest + 1);
    std::vector<WidthCandidate> candidates;
    for (int32_t width = 1; width <= widest; ++width)
        if (continuity[static_cast<size_t>(width)] > 0)
            candidates.push_back({width, continuity[static_cast<size_t>(width)]});
    // Rows two and three apart are alike too, though less: at equal scores the shorter row leads.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const WidthCandidate& a, const WidthCandidate& b) { return a.score > b.score; });
    if (!candidates.empty() && candidates.front().width == 1)
        LeadWithStandingRow(candidates, continuity, widest);
    candidates.resize(std::min(candidates.size(), count));
    return candidates;
}

double InsideByteContinuity(std::span<const uint8_t> bytes)
{
    // Over all bytes, less what the clear and the full ones add: a branch on each byte would be
    // mispredicted often in plain data.
    const ByteBits bits = CountByteBits(bytes);
    std::array<PairCounts, 7> counts{};
    for (size_t k = 0; k < counts.size(); ++k)
        counts[k] = {bytes.size() - bits.clear - bits.full, bits.ones[k] - bits.full, bits.ones[k + 1] - bits.full,
                     bits.neighbours[k] - bits.full};
    double sum = 0;
    for (const PairCounts& pair : counts)
        sum += Correlation(pair);
    return sum / static_cast<double>(counts.size());
}
