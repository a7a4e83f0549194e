#include "bit_plane.h"

#include <bit>

BitPlane::BitPlane(std::span<const uint8_t> bytes, size_t first, size_t stride, int bit)
    : size_(first < bytes.size() ? (bytes.size() - first + stride - 1) / stride : 0),
      words_(size_ / 64 + 2, 0),
      onesBefore_(words_.size() + 1, 0)
{
    size_t i = 0;
    if (stride == 1) {
        // Eight bytes at a time: the chosen bit of each, gathered into one byte by a multiply.
        for (; i + 8 <= size_; i += 8) {
            uint64_t eight = 0;
            for (int b = 0; b < 8; ++b)
                eight |= uint64_t{bytes[first + i + b]} << (8 * b);
            const uint64_t gathered = (((eight >> bit) & 0x0101010101010101u) * 0x0102040810204080u) >> 56;
            words_[i / 64] |= gathered << (i % 64);
        }
    }
    for (; i < size_; ++i)
        words_[i / 64] |= uint64_t{(bytes[first + i * stride] >> bit) & 1u} << (i % 64);
    for (size_t w = 0; w < words_.size(); ++w)
        onesBefore_[w + 1] = onesBefore_[w] + static_cast<uint32_t>(std::popcount(words_[w]));
}

// The 64 items from `bit` on; items past the end read as 0.
uint64_t BitPlane::WordAt(size_t bit) const
{
    const size_t w = bit / 64;
    const unsigned shift = bit % 64;
    if (shift == 0)
        return words_[w];
    return (words_[w] >> shift) | (words_[w + 1] << (64 - shift));
}

uint32_t BitPlane::CountOnes(size_t start, size_t count) const
{
    auto before = [this](size_t end) {
        const uint64_t partial = end % 64 ? words_[end / 64] & ((uint64_t{1} << (end % 64)) - 1) : 0;
        return onesBefore_[end / 64] + static_cast<uint32_t>(std::popcount(partial));
    };
    return before(start + count) - before(start);
}

uint32_t BitPlane::CountCommon(size_t aStart, const BitPlane& other, size_t bStart, size_t count) const
{
    uint32_t common = 0;
    size_t done = 0;
    for (; done + 64 <= count; done += 64)
        common += static_cast<uint32_t>(std::popcount(WordAt(aStart + done) & other.WordAt(bStart + done)));
    if (done < count) {
        const uint64_t mask = (uint64_t{1} << (count - done)) - 1;
        common += static_cast<uint32_t>(std::popcount(WordAt(aStart + done) & other.WordAt(bStart + done) & mask));
    }
    return common;
}
