/*
 * Checks bit statistics of byte runs by counting them again the slow way, bit by bit, and
 * comparing the results. Noise with blank, full or repeated bytes mixed in goes to the functions
 * under test in several lengths, so that whole words and leftover bytes both get counted. The
 * correlations are compared as exact doubles, so a change in the order of the floating-point steps
 * on either side can fail a test. The choice of the best width is checked against a table of
 * scores instead.
 */
#include "bit_mirror.h"
#include "byte_words.h"
#include "dump_fixture.h"
#include "lag_signals.h"
#include "row_widths.h"
#include "width_scores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Each bit's correlation with itself a lag on, pooled over the eight bits, counted pair by pair.
double PooledRowCorrelation(const std::vector<uint8_t>& bytes, size_t lag)
{
    // The lag must be below the size, or this unsigned subtraction wraps round; the caller expects
    // 0.0 itself for longer lags.
    const size_t n = bytes.size() - lag;
    const double pairs = static_cast<double>(n);
    uint64_t both = 0;
    for (size_t i = 0; i < n; ++i)
        both += static_cast<uint64_t>(__builtin_popcount(bytes[i] & bytes[i + lag]));
    // Starts as the share of pairs with both bits set, summed over the eight bits; the loop then
    // takes away what chance alone would give each bit.
    double covariance = static_cast<double>(both) / pairs, spread = 0;
    for (int k = 0; k < 8; ++k) {
        // The earlier and the later bytes of the pairs are counted apart, as the two ranges differ
        // by `lag` bytes at either end.
        uint32_t first = 0, second = 0;
        for (size_t i = 0; i < n; ++i) {
            first += (bytes[i] >> k) & 1u;
            second += (bytes[i + lag] >> k) & 1u;
        }
        const double a = first / pairs, b = second / pairs;
        covariance -= a * b;
        // A bit that is constant in either range adds nothing here.
        spread += std::sqrt(a * (1 - a) * b * (1 - b));
    }
    // Blank bytes leave the spread at 0 and would divide by it; a negative correlation counts as
    // none.
    return spread > 0 ? std::max(covariance / spread, 0.0) : 0.0;
}

TEST(RowContinuity, IsEachBitsCorrelationWithItselfARowOn)
{
    // Noise, sparse noise, blank bytes and rows of 13 bytes that repeat with a changed byte now
    // and then; sizes around the eight bytes counted at a time, and past the widest lag.
    std::vector<std::vector<uint8_t>> inputs = {RandomBytes(200, 1), std::vector<uint8_t>(64, 0)};
    std::vector<uint8_t> sparse = RandomBytes(150, 2);
    // A bit stays only if the two above it are set as well: 0x1E becomes 0x06. Bits 6 and 7 always
    // end up clear, so constant bits are tried among varying ones.
    for (uint8_t& b : sparse)
        b &= b >> 1 & b >> 2;
    inputs.push_back(sparse);
    std::vector<uint8_t> rows = RandomBytes(13, 3);
    // A changed byte is copied on into the rows after it: the one at 29 comes back at 42, so each
    // change breaks the match with the row before just once.
    for (size_t i = 13; i < 520; ++i)
        rows.push_back(i % 29 == 0 ? static_cast<uint8_t>(rows[i - 13] ^ 0x5A) : rows[i - 13]);
    inputs.push_back(rows);
    for (const std::vector<uint8_t>& input : inputs)
        for (const size_t size : {size_t{0}, size_t{1}, size_t{9}, size_t{16}, size_t{23}, size_t{64}, input.size()}) {
            const std::vector<uint8_t> bytes(input.begin(), input.begin() + static_cast<ptrdiff_t>(std::min(size, input.size())));
            const std::vector<double> continuity = RowContinuity(bytes, MAX_ROW_BYTES);
            ASSERT_EQ(continuity.size(), size_t{MAX_ROW_BYTES} + 1);
            for (size_t lag = 1; lag < continuity.size(); ++lag)
                EXPECT_EQ(continuity[lag], lag < bytes.size() ? PooledRowCorrelation(bytes, lag) : 0.0)
                    << "size " << bytes.size() << " lag " << lag;
        }
    const std::vector<double> continuity = RowContinuity(rows, MAX_ROW_BYTES);
    // The search stops before lag 26, two rows on, which would match almost as well as 13.
    EXPECT_EQ(std::max_element(continuity.begin() + 2, continuity.begin() + 26) - continuity.begin(), 13);
}

TEST(InsideByteContinuity, PairsNeighbouringBitsOfTheBytesNeitherBlankNorFull)
{
    // Blank and full bytes among noise, in words and in the bytes after the last whole word.
    std::vector<uint8_t> bytes = RandomBytes(203, 4);
    // Multiples of three take turns: 0 and 6 become blank, 3 and 9 full.
    for (size_t i = 0; i < bytes.size(); i += 3)
        bytes[i] = i % 2 ? 0xFF : 0x00;
    for (const size_t size : {size_t{0}, size_t{5}, size_t{8}, size_t{61}, bytes.size()}) {
        std::array<PairCounts, 7> counts{};
        for (size_t i = 0; i < size; ++i)
            if (bytes[i] != 0 && bytes[i] != 0xFF)
                for (size_t k = 0; k < counts.size(); ++k)
                    counts[k].Add((bytes[i] >> k) & 1u, (bytes[i] >> (k + 1)) & 1u);
        double sum = 0;
        // The mean is over all seven pairs of neighbouring bits, whatever each one's correlation.
        for (const PairCounts& pair : counts)
            sum += Correlation(pair);
        EXPECT_EQ(InsideByteContinuity(std::span(bytes).first(size)), sum / 7) << size;
    }
}

TEST(CountByteBits, CountsEachBitNeighboursAndClearAndFullBytes)
{
    std::vector<uint8_t> bytes = RandomBytes(45, 6);
    for (size_t i = 0; i < bytes.size(); i += 4)
        bytes[i] = i % 8 ? 0xFF : 0x00;
    // One bit short of blank and of full: neither may be counted as clear or full. 0x80 has no
    // neighbouring ones, 0x7F has six pairs of them.
    bytes[1] = 0x80;
    bytes[2] = 0x7F;
    for (const size_t size : {size_t{0}, size_t{3}, size_t{8}, size_t{40}, bytes.size()}) {
        ByteBits expected;
        for (size_t i = 0; i < size; ++i) {
            for (size_t k = 0; k < 8; ++k)
                expected.ones[k] += (bytes[i] >> k) & 1u;
            for (size_t k = 0; k < 7; ++k)
                expected.neighbours[k] += (bytes[i] >> k) & (bytes[i] >> (k + 1)) & 1u;
            expected.clear += bytes[i] == 0x00;
            expected.full += bytes[i] == 0xFF;
        }
        const ByteBits bits = CountByteBits(std::span(bytes).first(size));
        EXPECT_EQ(bits.ones, expected.ones) << size;
        EXPECT_EQ(bits.neighbours, expected.neighbours) << size;
        EXPECT_EQ(bits.clear, expected.clear) << size;
        EXPECT_EQ(bits.full, expected.full) << size;
    }
}

TEST(BestWidth, IsTheFirstWidthOfTheTopScoreAboveZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> scores;
        // Where the search starts, and the width expected; 0 stands for no width.
        int32_t first, best;
    };
    // Equal scores go to the lowest width not below `first`: with 0.7 at 2, 4 and 6, starting at 1
    // gives 2, starting at 3 gives 4, and starting at 7, past the end, gives 0. A NaN must neither
    // win nor hide a later score.
    const Case cases[] = {
        {{}, 1, 0},
        {{0.9}, 1, 0},  // index 0 is no width
        {{0, 0, 0, 0, 0, 0}, 1, 0},
        {{0, -0.5, -0.1, 0, -2}, 1, 0},
        {{0, 0.1, 0.7, 0.3, 0.7, 0.2, 0.7}, 1, 2},
        {{0, 0.1, 0.7, 0.3, 0.7, 0.2, 0.7}, 3, 4},
        {{0, 0.1, 0.7, 0.3, 0.7, 0.2, 0.7}, 7, 0},
        {{0, 0.2, 0.1, 0.3, 0.1, 0.2, 0.1, 0.4, 0.1, 0.5}, 1, 9},
        {{0, nan, 0.2, nan, 0.1, 0.3, nan}, 1, 5},
        {{0, 0.2, nan, 0.6, nan, nan, 0.6, 0.1, 0.5}, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BestWidth(c.scores, c.first), c.best) << c.scores.size() << " from " << c.first;
}

TEST(MirroredBytes, MirrorsEveryByteInWordsAndAfterThem)
{
    const std::vector<uint8_t> bytes = RandomBytes(21, 7);
    // Runs from no bytes at all to two words of eight and five bytes over.
    for (size_t size = 0; size <= bytes.size(); ++size) {
        const std::vector<uint8_t> mirrored = MirroredBytes(std::span(bytes).first(size));
        ASSERT_EQ(mirrored.size(), size);
        for (size_t i = 0; i < size; ++i)
            for (int bit = 0; bit < 8; ++bit)
                EXPECT_EQ((mirrored[i] >> bit) & 1, (bytes[i] >> (7 - bit)) & 1) << size << " " << i;
    }
}

}
