/*
 * Tells whether two bands, one above the other, carry on the same picture, judging by the pixels
 * where they touch. CountSeam reduces the two byte runs to pair counts, and JudgeSeam turns counts
 * alone into a verdict, so it needs neither the bytes nor the layout. ClassifySeam and
 * JoinedSeamInk chain the two, and nothing is kept between calls.
 */
#include "band_seams.h"

#include "byte_words.h"
#include "finder_tunables.h"
#include "lag_signals.h"
#include "view_state.h"

#include <algorithm>
#include <bit>

namespace {

constexpr size_t PACKED_CELL_BYTES = 3;

void CountPair(PairCounts& counts, uint32_t bottom, uint32_t top)
{
    ++counts.pairs;
    counts.firstOnes += bottom;
    counts.secondOnes += top;
    counts.bothOnes += bottom & top;
}

}

size_t BandBytes(int32_t layout, int32_t width)
{
    // The width must not be negative, as the cast would wrap it to a huge count.
    const size_t cells = static_cast<size_t>(width);
    // An odd packed width rounds up to a whole cell: 5 pixels take 3 cells, 9 bytes.
    return layout == LAYOUT_PACKED ? (cells + 1) / 2 * PACKED_CELL_BYTES : cells;
}

int32_t CellPixels(int32_t layout)
{
    return layout == LAYOUT_PACKED ? 2 : 1;
}

PairCounts CountSeam(std::span<const uint8_t> upper, std::span<const uint8_t> lower, int32_t layout)
{
    PairCounts counts;
    if (layout == LAYOUT_PACKED) {
        for (size_t c = 0; c + PACKED_CELL_BYTES <= upper.size() && c + PACKED_CELL_BYTES <= lower.size();
             c += PACKED_CELL_BYTES) {
            // Byte 0 holds the top four rows of both columns, the left in its low nibble; bytes 1
            // and 2 end in each column's bottom row.
            CountPair(counts, upper[c + 1] >> 7, lower[c] & 1u);
            CountPair(counts, upper[c + 2] >> 7, (lower[c] >> 4) & 1u);
        }
    } else {
        const size_t pairs = std::min(upper.size(), lower.size());
        size_t i = 0;
        // Eight pairs a word: the bottom row's bits moved onto the top row's.
        for (; i + 8 <= pairs; i += 8) {
            constexpr uint64_t LOW_BITS = 0x0101010101010101u;
            // The mask drops the bits shifted in from neighbouring bytes.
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

Seam JudgeSeam(const PairCounts& counts)
{
    if (counts.firstOnes + counts.secondOnes < MIN_SEAM_INK)
        return Seam::Blank;
    const bool joined = Correlation(counts) >= MIN_SEAM_CORRELATION;
    // A row with nearly every pixel set has too few clear ones to show a break: a picture for a
    // display that lights the clear bits has such rows where others have empty ones.
    const uint64_t clearAbove = counts.pairs - counts.firstOnes, clearBelow = counts.pairs - counts.secondOnes;
    // One nearly full row is enough, but only where the correlation failed.
    if (!joined && std::min(clearAbove, clearBelow) < MIN_SEAM_INK)
        return Seam::Blank;
    return joined ? Seam::Joined : Seam::Broken;
}

Seam ClassifySeam(std::span<const uint8_t> upper, std::span<const uint8_t> lower, int32_t layout)
{
    return JudgeSeam(CountSeam(upper, lower, layout));
}

uint32_t JoinedSeamInk(std::span<const uint8_t> upper, std::span<const uint8_t> lower, int32_t layout)
{
    const PairCounts counts = CountSeam(upper, lower, layout);
    // A pair set on both sides adds two.
    return JudgeSeam(counts) == Seam::Joined ? static_cast<uint32_t>(counts.firstOnes + counts.secondOnes) : 0;
}
