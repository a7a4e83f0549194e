#include "row_widths.h"

#include "byte_words.h"
#include "finder_tunables.h"
#include "lag_signals.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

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
    for (size_t lag = 1; lag < continuity.size() && lag < size; ++lag) {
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
        double covariance = static_cast<double>(both) / pairs, spread = 0;
        for (size_t k = 0; k < 8; ++k) {
            const double a = (total[k] - tail[k]) / pairs;
            const double b = (total[k] - head[k]) / pairs;
            covariance -= a * b;
            spread += std::sqrt(a * (1 - a) * b * (1 - b));
        }
        continuity[lag] = spread > 0 ? std::max(covariance / spread, 0.0) : 0.0;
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
    std::array<PairCounts, 7> counts{};
    for (const uint8_t b : bytes)
        if (b != 0 && b != 0xFF)
            for (size_t k = 0; k < counts.size(); ++k)
                counts[k].Add((b >> k) & 1u, (b >> (k + 1)) & 1u);
    double sum = 0;
    for (const PairCounts& pair : counts)
        sum += Correlation(pair);
    return sum / static_cast<double>(counts.size());
}
