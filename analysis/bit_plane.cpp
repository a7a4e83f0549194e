#include "bit_plane.h"

#include "byte_words.h"
#include "scratch_buffer.h"
#include "simd_paths.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Bit `bit` of eight bytes, gathered into one byte by a multiply.
uint64_t GatherBits(uint64_t eight, int bit)
{
    return (((eight >> bit) & 0x0101010101010101u) * 0x0102040810204080u) >> 56;
}

}

BitPlane::BitPlane(std::span<const uint8_t> bytes, size_t first, size_t stride, int bit)
    : size_(first < bytes.size() ? (bytes.size() - first + stride - 1) / stride : 0),
      wordCount_(size_ / 64 + 2)
{
    Allocate();
    size_t i = 0;
    const uint8_t* items = size_ ? bytes.data() + first : bytes.data();
    if (stride == 1) {
#if QUARROW_SSE2
        // The bit moved to the top of each byte, whose top bits one instruction gathers.
        const __m128i toTop = _mm_cvtsi32_si128(7 - bit);
        for (; i + 64 <= size_; i += 64) {
            uint64_t word = 0;
            for (int part = 0; part < 4; ++part) {
                const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(items + i + 16 * part));
                const auto tops = static_cast<uint32_t>(_mm_movemask_epi8(_mm_sll_epi16(sixteen, toTop)));
                word |= uint64_t{tops} << (16 * part);
            }
            words_[i / 64] = word;
        }
#else
        for (; i + 64 <= size_; i += 64) {
            uint64_t word = 0;
            for (int part = 0; part < 8; ++part)
                word |= GatherBits(EightBytes(items + i + 8 * part), bit) << (8 * part);
            words_[i / 64] = word;
        }
#endif
    }
    if (stride == 3) {
        // The bytes of eight packed cells lie in lanes 0, 3 and 6 of their first eight bytes, 1, 4
        // and 7 of the next and 2 and 5 of the last: three masked words gather them, and the
        // multiply moves each lane's bit to its cell's place in the byte.
        constexpr uint64_t CELL_ORDER = uint64_t{1} << 56 | uint64_t{1} << 51 | uint64_t{1} << 46 |
                                        uint64_t{1} << 33 | uint64_t{1} << 28 | uint64_t{1} << 23 |
                                        uint64_t{1} << 10 | uint64_t{1} << 5;
        for (; i + 8 <= size_ && first + 3 * i + 24 <= bytes.size(); i += 8) {
            const uint8_t* at = items + 3 * i;
            const uint64_t eight = (EightBytes(at) & 0x00FF0000FF0000FFu) |
                                   (EightBytes(at + 8) & 0xFF0000FF0000FF00u) |
                                   (EightBytes(at + 16) & 0x0000FF0000FF0000u);
            words_[i / 64] |= ((((eight >> bit) & 0x0101010101010101u) * CELL_ORDER) >> 56) << (i % 64);
        }
    }
    // Eight items at a time, their bytes gathered into one word first, written out as the
    // compiler leaves the loop over them rolled up.
    for (; i + 8 <= size_; i += 8) {
        const uint8_t* at = items + i * stride;
        const uint64_t eight = uint64_t{at[0]} | uint64_t{at[stride]} << 8 | uint64_t{at[2 * stride]} << 16 |
                               uint64_t{at[3 * stride]} << 24 | uint64_t{at[4 * stride]} << 32 |
                               uint64_t{at[5 * stride]} << 40 | uint64_t{at[6 * stride]} << 48 |
                               uint64_t{at[7 * stride]} << 56;
        words_[i / 64] |= GatherBits(eight, bit) << (i % 64);
    }
    for (; i < size_; ++i)
        words_[i / 64] |= uint64_t{(items[i * stride] >> bit) & 1u} << (i % 64);
    CountPrefixes();
}

BitPlane::BitPlane(const BitPlane& other) : size_(other.size_), wordCount_(other.wordCount_)
{
    Allocate();
    std::copy_n(other.words_, 2 * wordCount_ + 1, words_);
}

BitPlane& BitPlane::operator=(const BitPlane& other)
{
    if (this != &other) {
        size_ = other.size_;
        wordCount_ = other.wordCount_;
        Allocate();
        std::copy_n(other.words_, 2 * wordCount_ + 1, words_);
    }
    return *this;
}

void BitPlane::Allocate()
{
    const size_t words = 2 * wordCount_ + 1;
    heap_ = words > INLINE_WORDS ? std::make_unique<uint64_t[]>(words) : nullptr;
    words_ = heap_ ? heap_.get() : inline_;
    if (!heap_)
        std::fill_n(words_, words, uint64_t{0});
}

BitPlane BitPlane::Changes() const
{
    BitPlane changes = *this;
    uint64_t carry = 0;
    for (size_t w = 0; w < wordCount_; ++w) {
        changes.words_[w] = words_[w] ^ ((words_[w] << 1) | carry);
        carry = words_[w] >> 63;
    }
    changes.words_[0] &= ~uint64_t{1};
    // Items past the end read as 0.
    changes.words_[size_ / 64] &= (uint64_t{1} << (size_ % 64)) - 1;
    for (size_t w = size_ / 64 + 1; w < wordCount_; ++w)
        changes.words_[w] = 0;
    changes.CountPrefixes();
    return changes;
}

void BitPlane::CountPrefixes()
{
    uint64_t* onesBefore = words_ + wordCount_;
    for (size_t w = 0; w < wordCount_; ++w)
        onesBefore[w + 1] = onesBefore[w] + static_cast<uint64_t>(std::popcount(words_[w]));
}

namespace {

// The 64 items of a plane from item 8 q + r on are the eight bytes from q on of the plane moved
// by r items, stored byte by byte: with the plane moved by 0 to 7 items once, a lag costs WORDS
// loads and popcounts for a plane of WORDS words at most. Items past either plane's end are 0,
// so they pair with nothing.
template <size_t WORDS>
void CountCommonOfFewWords(const uint64_t* words, const uint64_t* other, size_t first, size_t last,
                           uint32_t* common)
{
    // Lags below 64 WORDS read up to WORDS words past the plane's.
    constexpr size_t MOVED_BYTES = 8 * 2 * WORDS;
    uint8_t moved[8][MOVED_BYTES] = {};
    for (unsigned r = 0; r < 8; ++r) {
        for (size_t k = 0; k < WORDS; ++k) {
            const uint64_t word = (other[k] >> r) | ((other[k + 1] << 1) << (63 - r));
            PutEightBytes(moved[r] + 8 * k, word);
        }
    }
    // The words of a lag written out, as the compiler leaves the loop over them rolled up.
    const auto count = [&]<size_t... K>(const uint8_t* from, std::index_sequence<K...>) {
        return (static_cast<uint32_t>(std::popcount(words[K] & EightBytes(from + 8 * K))) + ...);
    };
    for (size_t lag = first; lag < last; ++lag)
        common[lag] = count(moved[lag % 8] + lag / 8, std::make_index_sequence<WORDS>());
}

}

void BitPlane::CountCommonAtLags(const BitPlane& other, size_t first, std::span<uint32_t> common) const
{
    const size_t last = std::min(common.size(), size_);
    // Both planes hold a word past their items (see the constructor), which CountCommonOfFewWords
    // reads as the items moved in.
    switch ((size_ + 63) / 64) {
    case 1:
        CountCommonOfFewWords<1>(words_, other.words_, first, last, common.data());
        return;
    case 2:
        CountCommonOfFewWords<2>(words_, other.words_, first, last, common.data());
        return;
    case 3:
        CountCommonOfFewWords<3>(words_, other.words_, first, last, common.data());
        return;
    case 4:
        CountCommonOfFewWords<4>(words_, other.words_, first, last, common.data());
        return;
    default:
        break;
    }
    // Few lags share a shift inside a word: shifting each lag's words on the way costs less.
    constexpr size_t MIN_SHARED_LAGS = 128;
    if (last < MIN_SHARED_LAGS) {
        for (size_t lag = first; lag < last; ++lag)
            common[lag] = CountCommon(0, other, lag, size_ - lag);
        return;
    }
    // The lags of one shift inside a word read `other` moved once by it, a whole word on per 64
    // lags, and moved by 8 q + r items it is the bytes from q on of `other` moved by r (see
    // CountCommonOfFewWords), so that eight copies serve the 64 shifts. Lag shift + 64 j pairs
    // words k and j + k for k up to words - j, as items past the end of `other` are 0; four such
    // lags at a time, then two, share the loads of this plane's words.
    const uint64_t* a = words_;
    const size_t copyBytes = 8 * other.wordCount_;
    // The lags read each copy up to its last word, past every item, which alone is not copied.
    ScratchBuffer<uint8_t, 8 * 8 * (INLINE_WORDS / 2)> moved(8 * copyBytes);
    for (unsigned r = 0; r < 8; ++r) {
        for (size_t m = 0; m + 1 < other.wordCount_; ++m)
            PutEightBytes(moved.get() + r * copyBytes + 8 * m, Unaligned(other.words_ + m, r));
        PutEightBytes(moved.get() + r * copyBytes + copyBytes - 8, 0);
    }
    auto at = [](const uint8_t* b, size_t m) { return EightBytes(b + 8 * m); };
    for (unsigned shift = 0; shift < 64 && shift < last; ++shift) {
        const uint8_t* shifted = moved.get() + shift % 8 * copyBytes + shift / 8;
        const size_t words = (size_ - shift) / 64;
        size_t j = shift < first ? 1 : 0;
        for (; shift + 64 * (j + 3) < last; j += 4) {
            const uint8_t* b = shifted + 8 * j;
            const size_t shared = words - j - 3;
            uint32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
            for (size_t k = 0; k <= shared; ++k) {
                c0 += static_cast<uint32_t>(std::popcount(a[k] & at(b, k)));
                c1 += static_cast<uint32_t>(std::popcount(a[k] & at(b, k + 1)));
                c2 += static_cast<uint32_t>(std::popcount(a[k] & at(b, k + 2)));
                c3 += static_cast<uint32_t>(std::popcount(a[k] & at(b, k + 3)));
            }
            for (size_t k = shared + 1; k <= shared + 3; ++k)
                c0 += static_cast<uint32_t>(std::popcount(a[k] & at(b, k)));
            for (size_t k = shared + 1; k <= shared + 2; ++k)
                c1 += static_cast<uint32_t>(std::popcount(a[k] & at(b, k + 1)));
            c2 += static_cast<uint32_t>(std::popcount(a[shared + 1] & at(b, shared + 3)));
            common[shift + 64 * j] = c0;
            common[shift + 64 * (j + 1)] = c1;
            common[shift + 64 * (j + 2)] = c2;
            common[shift + 64 * (j + 3)] = c3;
        }
        if (shift + 64 * (j + 1) < last) {
            const uint8_t* b = shifted + 8 * j;
            const size_t shared = words - j - 1;
            uint32_t c0 = 0, c1 = 0;
            for (size_t k = 0; k <= shared; ++k) {
                c0 += static_cast<uint32_t>(std::popcount(a[k] & at(b, k)));
                c1 += static_cast<uint32_t>(std::popcount(a[k] & at(b, k + 1)));
            }
            c0 += static_cast<uint32_t>(std::popcount(a[shared + 1] & at(b, shared + 1)));
            common[shift + 64 * j] = c0;
            common[shift + 64 * (j + 1)] = c1;
            j += 2;
        }
        for (; shift + 64 * j < last; ++j) {
            const uint8_t* b = shifted + 8 * j;
            uint32_t count = 0;
            for (size_t k = 0; k <= words - j; ++k)
                count += static_cast<uint32_t>(std::popcount(a[k] & at(b, k)));
            common[shift + 64 * j] = count;
        }
    }
}
