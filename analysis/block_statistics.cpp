#include "block_statistics.h"

#include "byte_words.h"
#include "layout.h"
#include "finder_tunables.h"

#include <array>
#include <bit>

namespace {

constexpr bool IsText(uint8_t b)
{
    return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r';
}

constexpr uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7Fu;
constexpr uint64_t LOW_SIX_BITS = 0x3F3F3F3F3F3F3F3Fu;

// The top bit of each byte of `eight` that IsText.
inline uint64_t TextBytes(uint64_t eight)
{
    const uint64_t low = eight & LOW_SEVEN_BITS;
    // Without a carry between bytes: from 0x20 on, and not 0x7F, below 0x80.
    const uint64_t printable = (low + 0x6060606060606060u) & ~(low + 0x0101010101010101u) & ~eight;
    auto equal = [eight](uint8_t value) { return ~NonZeroBytes(eight ^ (value * 0x0101010101010101u)); };
    return (printable | equal('\t') | equal('\n') | equal('\r')) & ~LOW_SEVEN_BITS;
}

constexpr std::array<uint8_t, 256> TEXT_BYTES = [] {
    std::array<uint8_t, 256> text{};
    for (int b = 0; b < 256; ++b)
        text[b] = IsText(static_cast<uint8_t>(b));
    return text;
}();

// Bit i set for every byte i of 64 at a multiple of the pitch.
constexpr std::array<uint64_t, MAX_THIN_FONT_PITCH + 1> SEPARATORS = [] {
    std::array<uint64_t, MAX_THIN_FONT_PITCH + 1> separators{};
    for (int pitch = MIN_THIN_FONT_PITCH; pitch <= MAX_THIN_FONT_PITCH; ++pitch)
        for (int i = 0; i < 64; i += pitch)
            separators[pitch] |= uint64_t{1} << i;
    return separators;
}();

struct ByteCounts {
    uint32_t text = 0, rowChanges = 0, columnChanges = 0, ink = 0, mixed = 0;
    // Against the byte two before, and between bits two apart.
    uint32_t rowChanges2 = 0, columnChanges2 = 0;
    // Bit i set when byte i of the first 64 is 0.
    uint64_t zeroBytes = 0;
};

// Counts of a block of one byte at least, eight bytes a word: each against the byte before it and
// its own bits shifted by one. With MARK_SEEN, seen[b] is set for every value b that occurs;
// without COUNT_TEXT, text stays 0; without COUNT_APART, the counts two apart and zeroBytes do.
template <bool MARK_SEEN, bool COUNT_TEXT = true, bool COUNT_APART = false, size_t EXTENT = std::dynamic_extent>
ByteCounts CountBytes(std::span<const uint8_t, EXTENT> block, std::array<uint8_t, 256>& seen)
{
    ByteCounts c;
    uint8_t before = block[0];
    uint64_t beforeTwo = block[0] * 0x0101u;
    size_t i = 0;
    for (; i + 8 <= block.size(); i += 8) {
        const uint64_t eight = EightBytes(block.data() + i);
        c.rowChanges += static_cast<uint32_t>(std::popcount(eight ^ ((eight << 8) | before)));
        c.columnChanges += static_cast<uint32_t>(std::popcount((eight ^ (eight >> 1)) & LOW_SEVEN_BITS));
        if constexpr (COUNT_APART) {
            c.rowChanges2 += static_cast<uint32_t>(std::popcount(eight ^ ((eight << 16) | beforeTwo)));
            c.columnChanges2 += static_cast<uint32_t>(std::popcount((eight ^ (eight >> 2)) & LOW_SIX_BITS));
            if (i < 64)
                c.zeroBytes |= (~NonZeroBytes(eight) & ~LOW_SEVEN_BITS) * 0x0002040810204081u >> 56 << i;
        }
        c.ink += static_cast<uint32_t>(std::popcount(eight));
        c.mixed += static_cast<uint32_t>(std::popcount(NonZeroBytes(eight) & NonZeroBytes(~eight)));
        if constexpr (COUNT_TEXT)
            c.text += static_cast<uint32_t>(std::popcount(TextBytes(eight)));
        if constexpr (MARK_SEEN)
            for (int b = 0; b < 64; b += 8)
                seen[eight >> b & 0xFF] = 1;
        before = block[i + 7];
        beforeTwo = eight >> 48;
    }
    for (; i < block.size(); ++i) {
        const uint8_t b = block[i];
        if constexpr (COUNT_TEXT)
            c.text += TEXT_BYTES[b];
        c.rowChanges += static_cast<uint32_t>(std::popcount(static_cast<uint8_t>(b ^ before)));
        c.columnChanges += static_cast<uint32_t>(std::popcount(static_cast<uint8_t>((b ^ (b >> 1)) & 0x7F)));
        c.ink += static_cast<uint32_t>(std::popcount(b));
        c.mixed += b != 0x00 && b != 0xFF;
        if constexpr (MARK_SEEN)
            seen[b] = 1;
        before = b;
    }
    return c;
}

BlockStatistics Shares(const ByteCounts& c, size_t size)
{
    BlockStatistics s{};
    const double n = static_cast<double>(size);
    s.asciiShare = c.text / n;
    s.rowChanges = c.rowChanges / n;
    s.columnChanges = c.columnChanges / n;
    s.ink = c.ink / n;
    s.mixedShare = c.mixed / n;
    return s;
}

// Only for blocks of 64 bytes or more, counted in whole words.
bool LooksDrawnOnSecondLook(const ByteCounts& c, size_t size)
{
    if (size < 64)
        return false;
    // Counts against limits times the bytes, as this runs on most of a dump's blocks.
    const double n = static_cast<double>(size / 8 * 8);
    const double row2 = c.rowChanges2;
    if (c.mixed >= MIN_DITHER_MIXED_SHARE * n && row2 >= MIN_DITHER_ROW_CHANGES * n &&
        row2 <= MAX_DITHER_ROW_CHANGES * n && c.columnChanges2 <= MAX_DITHER_COLUMN_CHANGES * n &&
        row2 <= MAX_DITHER_SHARE_OF_ROW_CHANGES * c.rowChanges)
        return true;
    // Every pitch and phase leaves at least this many separators in 64 bytes.
    if (std::popcount(c.zeroBytes) < 64 / MAX_THIN_FONT_PITCH)
        return false;
    for (int pitch = MIN_THIN_FONT_PITCH; pitch <= MAX_THIN_FONT_PITCH; ++pitch) {
        for (int phase = 0; phase < pitch; ++phase) {
            const uint64_t separators = SEPARATORS[pitch] << phase;
            const int columns = 64 - std::popcount(separators);
            if ((c.zeroBytes & separators) == separators &&
                std::popcount(~c.zeroBytes & ~separators) >= MIN_INKED_GLYPH_COLUMNS * columns)
                return true;
        }
    }
    return false;
}

}

BlockStatistics MeasureBlock(std::span<const uint8_t> block)
{
    if (block.empty())
        return BlockStatistics{};
    std::array<uint8_t, 256> seen{};
    BlockStatistics s = Shares(CountBytes<true>(block, seen), block.size());
    for (const uint8_t value : seen)
        s.distinctBytes += value;
    return s;
}

BlockStatistics MeasureBlockBits(std::span<const uint8_t> block)
{
    std::array<uint8_t, 256> unused;
    return block.empty() ? BlockStatistics{} : Shares(CountBytes<false, false>(block, unused), block.size());
}

int32_t DistinctBytesUpTo(std::span<const uint8_t> block, int32_t count)
{
    std::array<uint8_t, 256> seen{};
    int32_t distinct = 0;
    for (size_t i = 0; i < block.size() && distinct < count; ++i) {
        distinct += seen[block[i]] ^ 1;
        seen[block[i]] = 1;
    }
    return distinct;
}

bool HoldsDistinctBytes(std::span<const uint8_t> block, int32_t count)
{
    return DistinctBytesUpTo(block, count) >= count;
}

namespace {

template <bool SECOND_LOOK>
BlockClass Classify(std::span<const uint8_t> block)
{
    // Blocks are classified by the million: which values occur is not needed, only whether
    // more than one does, and the text is counted only in blocks whose bits look drawn, few
    // of them in code and data.
    std::array<uint8_t, 256> unused;
    // Most blocks are the dump's of 64 bytes, counted in a fixed number of words.
    ByteCounts counts = block.size() == 64 ? CountBytes<false, false, SECOND_LOOK>(block.first<64>(), unused)
                        : block.empty()    ? ByteCounts{}
                                           : CountBytes<false, false, SECOND_LOOK>(block, unused);
    // No byte differs from the one before it: one value throughout.
    if (counts.rowChanges == 0)
        return BlockClass::Blank;
    const BlockStatistics drawn = Shares(counts, block.size());
    const bool smooth = drawn.rowChanges <= MAX_BLOCK_ROW_CHANGES && drawn.columnChanges <= MAX_BLOCK_COLUMN_CHANGES;
    if (!smooth && !(SECOND_LOOK && LooksDrawnOnSecondLook(counts, block.size())))
        return BlockClass::Other;
    // The bytes counted so far that are no text bound the share of text from above: most drawn
    // blocks are known graphic after a word or two.
    const double n = static_cast<double>(block.size());
    size_t i = 0;
    for (; i + 8 <= block.size(); i += 8) {
        counts.text += static_cast<uint32_t>(std::popcount(TextBytes(EightBytes(block.data() + i))));
        if (static_cast<uint32_t>(block.size() - (i + 8) + counts.text) / n <= MAX_BLOCK_ASCII_SHARE)
            return BlockClass::Graphic;
    }
    for (; i < block.size(); ++i)
        counts.text += TEXT_BYTES[block[i]];
    return Shares(counts, block.size()).asciiShare <= MAX_BLOCK_ASCII_SHARE ? BlockClass::Graphic : BlockClass::Other;
}

}

BlockClass ClassifyBlock(std::span<const uint8_t> block)
{
    return Classify<false>(block);
}

BlockClass ClassifyDumpBlock(std::span<const uint8_t> block)
{
    return Classify<true>(block);
}

double PackedColumnChanges(std::span<const uint8_t> cells)
{
    const size_t count = cells.size() / PACKED_CELL_BYTES;
    uint32_t changes = 0;
    size_t c = 0;
    // Eight cells of three words at a time: each byte against the next, kept at the second byte
    // of each cell (bytes 1, 4 and 7 of the first word, 2 and 5 of the second, 0, 3 and 6 of the
    // third). The last word reads a byte past the eighth cell.
    constexpr uint64_t SECOND_BYTES[] = {0xFF0000FF0000FF00u, 0x0000FF0000FF0000u, 0x00FF0000FF0000FFu};
    for (; 3 * c + 25 <= cells.size(); c += 8)
        for (size_t w = 0; w < 3; ++w) {
            const uint8_t* at = cells.data() + 3 * c + 8 * w;
            changes += static_cast<uint32_t>(std::popcount((EightBytes(at) ^ EightBytes(at + 1)) & SECOND_BYTES[w]));
        }
    for (; c < count; ++c)
        changes += static_cast<uint32_t>(std::popcount(static_cast<uint8_t>(cells[3 * c + 1] ^ cells[3 * c + 2])));
    return count ? static_cast<double>(changes) / count : 0.0;
}

double IsolatedInkShare(std::span<const uint8_t> bytes)
{
    uint32_t isolated = 0, ink = 0;
    size_t i = 0;
    // Eight bytes a word, each beside the bytes either side, those past the word included.
    for (; i + 9 <= bytes.size(); i += 8) {
        const uint64_t eight = EightBytes(bytes.data() + i);
        const uint64_t left = eight << 8 | (i > 0 ? bytes[i - 1] : 0u);
        const uint64_t right = eight >> 8 | uint64_t{bytes[i + 8]} << 56;
        const uint64_t around = (eight << 1 & ~0x0101010101010101u) | (eight >> 1 & LOW_SEVEN_BITS) | left | right;
        isolated += static_cast<uint32_t>(std::popcount(eight & ~around));
        ink += static_cast<uint32_t>(std::popcount(eight));
    }
    for (; i < bytes.size(); ++i) {
        const uint32_t b = bytes[i];
        const uint32_t left = i > 0 ? bytes[i - 1] : 0;
        const uint32_t right = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        isolated += static_cast<uint32_t>(std::popcount(b & ~(b << 1) & ~(b >> 1) & ~left & ~right & 0xFFu));
        ink += static_cast<uint32_t>(std::popcount(b));
    }
    return ink ? static_cast<double>(isolated) / ink : 0.0;
}

double PackedIsolatedInkShare(std::span<const uint8_t> cells, size_t cellsPerRow)
{
    const size_t count = cells.size() / PACKED_CELL_BYTES;
    // A cell's columns as twelve rows each, the top row lowest.
    auto left = [&](size_t c) { return (cells[3 * c] & 0x0Fu) | uint32_t{cells[3 * c + 1]} << 4; };
    auto right = [&](size_t c) { return uint32_t{cells[3 * c]} >> 4 | uint32_t{cells[3 * c + 2]} << 4; };
    uint32_t isolated = 0, ink = 0;
    for (size_t c = 0; c < count; ++c) {
        const size_t x = cellsPerRow ? c % cellsPerRow : 0;
        const uint32_t l = left(c), r = right(c);
        const bool above = cellsPerRow && c >= cellsPerRow, below = cellsPerRow && c + cellsPerRow < count;
        const uint32_t lAround = l << 1 | l >> 1 | (above ? left(c - cellsPerRow) >> 11 : 0u) |
                                 (below ? (left(c + cellsPerRow) & 1u) << 11 : 0u) | r |
                                 (x > 0 ? right(c - 1) : 0u);
        const uint32_t rAround = r << 1 | r >> 1 | (above ? right(c - cellsPerRow) >> 11 : 0u) |
                                 (below ? (right(c + cellsPerRow) & 1u) << 11 : 0u) | l |
                                 (x + 1 < cellsPerRow && c + 1 < count ? left(c + 1) : 0u);
        isolated += static_cast<uint32_t>(std::popcount(l & ~lAround & 0xFFFu) + std::popcount(r & ~rAround & 0xFFFu));
        ink += static_cast<uint32_t>(std::popcount(l) + std::popcount(r));
    }
    return ink ? static_cast<double>(isolated) / ink : 0.0;
}

WordPairs CountWordPairs(std::span<const uint8_t> bytes, size_t address)
{
    auto mixed = [&](size_t i) { return bytes[i] != 0x00 && bytes[i] != 0xFF; };
    WordPairs pairs;
    for (size_t i = 1; i + 2 < bytes.size(); ++i)
        if (mixed(i) && mixed(i + 1) && !mixed(i - 1) && !mixed(i + 2))
            ++((address + i) % 2 == 0 ? pairs.even : pairs.odd);
    return pairs;
}

double IsolatedGlyphInkShare(std::span<const uint8_t> bytes, size_t width)
{
    auto at = [&](size_t i, ptrdiff_t offset) -> uint32_t {
        const ptrdiff_t j = static_cast<ptrdiff_t>(i) + offset;
        return j >= 0 && j < static_cast<ptrdiff_t>(bytes.size()) ? bytes[static_cast<size_t>(j)] : 0u;
    };
    auto spread = [](uint32_t b) { return b | b << 1 | b >> 1; };
    const ptrdiff_t w = static_cast<ptrdiff_t>(width);
    uint32_t isolated = 0, ink = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint32_t b = bytes[i];
        const uint32_t beside = (b << 1) | (b >> 1) | spread(at(i, -1)) | spread(at(i, 1));
        const uint32_t above = (at(i, -w - 1) | at(i, -w) | at(i, -w + 1)) >> 7 & 1u;
        const uint32_t below = ((at(i, w - 1) | at(i, w) | at(i, w + 1)) & 1u) << 7;
        isolated += static_cast<uint32_t>(std::popcount(b & ~(beside | above | below) & 0xFFu));
        ink += static_cast<uint32_t>(std::popcount(b));
    }
    return ink ? static_cast<double>(isolated) / ink : 0.0;
}
