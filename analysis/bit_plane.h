#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <span>

// One bit chosen from each of a run of items, packed 64 to a word, so that comparing the
// run with itself at some lag costs one popcount per 64 items.
class BitPlane {
public:
    // Bit `bit` of bytes[first], bytes[first + stride], ... while inside bytes.
    BitPlane(std::span<const uint8_t> bytes, size_t first, size_t stride, int bit);
    BitPlane(const BitPlane& other);
    BitPlane& operator=(const BitPlane& other);

    // Whether each item differs from the one before it; the first item reads as 0.
    BitPlane Changes() const;

    size_t Size() const { return size_; }
    uint32_t At(size_t item) const { return static_cast<uint32_t>(words_[item / 64] >> (item % 64)) & 1u; }
    // Items 64 word to 64 word + 63, the first in bit 0.
    uint64_t Word(size_t word) const { return words_[word]; }
    // Set bits among items [start, start + count).
    uint32_t CountOnes(size_t start, size_t count) const { return OnesBefore(start + count) - OnesBefore(start); }
    // Items i in [0, count) set in this plane at aStart + i and in `other` at bStart + i. Inline, as
    // the lag signals call it once per lag over short runs.
    uint32_t CountCommon(size_t aStart, const BitPlane& other, size_t bStart, size_t count) const
    {
        const uint64_t* a = words_ + aStart / 64;
        const uint64_t* b = other.words_ + bStart / 64;
        const unsigned aShift = aStart % 64;
        const unsigned bShift = bStart % 64;
        const size_t whole = count / 64;
        uint32_t common = 0;
        // The lag signals compare from the start of this plane, whose words then need no shift.
        if (aShift == 0) {
            for (size_t k = 0; k < whole; ++k)
                common += static_cast<uint32_t>(std::popcount(a[k] & Unaligned(b + k, bShift)));
        } else {
            for (size_t k = 0; k < whole; ++k)
                common += static_cast<uint32_t>(std::popcount(Unaligned(a + k, aShift) & Unaligned(b + k, bShift)));
        }
        if (const size_t rest = count % 64) {
            const uint64_t mask = (uint64_t{1} << rest) - 1;
            common += static_cast<uint32_t>(
                std::popcount(Unaligned(a + whole, aShift) & Unaligned(b + whole, bShift) & mask));
        }
        return common;
    }

    // common[lag] = CountCommon(0, other, lag, Size() - lag) for every lag in [first,
    // common.size()) below Size(), for a plane `other` of this one's size; first is 1 to 64. The
    // other entries are left as they are, so that callers reuse one buffer.
    void CountCommonAtLags(const BitPlane& other, size_t first, std::span<uint32_t> common) const;

private:
    // Points words_ at storage for this plane's size, every word 0.
    void Allocate();
    void CountPrefixes();

    // The 64 items from bit `shift` of words[0] on: the branch-free double shift reads nothing of
    // words[1] when the shift is 0.
    static uint64_t Unaligned(const uint64_t* words, unsigned shift)
    {
        return (words[0] >> shift) | ((words[1] << 1) << (63 - shift));
    }

    uint32_t OnesBefore(size_t end) const
    {
        const uint64_t partial = end % 64 ? words_[end / 64] & ((uint64_t{1} << (end % 64)) - 1) : 0;
        return static_cast<uint32_t>(words_[wordCount_ + end / 64]) + static_cast<uint32_t>(std::popcount(partial));
    }

    // The planes of a window fit inside the plane: they are made by the million, on every thread,
    // and the heap of some systems serves threads one at a time.
    static constexpr size_t INLINE_WORDS = 2 * (2048 / 64 + 2) + 1;

    size_t size_;
    size_t wordCount_;
    // The words, then the set bits before each word and past the last: in inline_ or, for a
    // larger plane, in heap_.
    uint64_t* words_;
    std::unique_ptr<uint64_t[]> heap_;
    uint64_t inline_[INLINE_WORDS];
};
