#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

// One bit chosen from each of a run of items, packed 64 to a word, so that comparing the
// run with itself at some lag costs one popcount per 64 items.
class BitPlane {
public:
    // Bit `bit` of bytes[first], bytes[first + stride], ... while inside bytes.
    BitPlane(std::span<const uint8_t> bytes, size_t first, size_t stride, int bit);

    size_t Size() const { return size_; }
    // Set bits among items [start, start + count).
    uint32_t CountOnes(size_t start, size_t count) const { return OnesBefore(start + count) - OnesBefore(start); }
    // Items i in [0, count) set in this plane at aStart + i and in `other` at bStart + i.
    uint32_t CountCommon(size_t aStart, const BitPlane& other, size_t bStart, size_t count) const;

private:
    uint32_t OnesBefore(size_t end) const
    {
        const uint64_t partial = end % 64 ? words_[end / 64] & ((uint64_t{1} << (end % 64)) - 1) : 0;
        return onesBefore_[end / 64] + static_cast<uint32_t>(std::popcount(partial));
    }

    size_t size_;
    std::vector<uint64_t> words_;
    std::vector<uint32_t> onesBefore_;
};
