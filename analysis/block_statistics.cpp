#include "block_statistics.h"

#include "byte_words.h"

#include <array>
#include <bit>

namespace {

// Limits found on the training corpus (see docs/performance.md): in stored pictures and fonts
// neighbouring pixels mostly agree, along a row and down a cell; in code, text and compressed
// data about half of them differ.
constexpr double MAX_ROW_CHANGES = 2.6;
constexpr double MAX_COLUMN_CHANGES = 2.4;
constexpr double MAX_ASCII_SHARE = 0.85;

constexpr bool IsText(uint8_t b)
{
    return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r';
}

}

namespace {

constexpr uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7Fu;

// The top bit of each byte of `eight` that is not 0.
uint64_t NonZeroBytes(uint64_t eight)
{
    return (((eight & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | eight) & ~LOW_SEVEN_BITS;
}

constexpr std::array<uint8_t, 256> TEXT_BYTES = [] {
    std::array<uint8_t, 256> text{};
    for (int b = 0; b < 256; ++b)
        text[b] = IsText(static_cast<uint8_t>(b));
    return text;
}();

}

BlockStatistics MeasureBlock(std::span<const uint8_t> block)
{
    BlockStatistics s{};
    if (block.empty())
        return s;
    std::array<uint8_t, 256> seen{};
    uint32_t text = 0, rowChanges = 0, columnChanges = 0, ink = 0, mixed = 0;
    uint8_t before = block[0];
    size_t i = 0;
    // Eight bytes a word: each against the byte before it and its own bits shifted by one.
    for (; i + 8 <= block.size(); i += 8) {
        const uint64_t eight = EightBytes(block.data() + i);
        rowChanges += static_cast<uint32_t>(std::popcount(eight ^ ((eight << 8) | before)));
        columnChanges += static_cast<uint32_t>(std::popcount((eight ^ (eight >> 1)) & LOW_SEVEN_BITS));
        ink += static_cast<uint32_t>(std::popcount(eight));
        mixed += static_cast<uint32_t>(std::popcount(NonZeroBytes(eight) & NonZeroBytes(~eight)));
        for (size_t b = i; b < i + 8; ++b) {
            text += TEXT_BYTES[block[b]];
            seen[block[b]] = 1;
        }
        before = block[i + 7];
    }
    for (; i < block.size(); ++i) {
        const uint8_t b = block[i];
        text += TEXT_BYTES[b];
        rowChanges += static_cast<uint32_t>(std::popcount(static_cast<uint8_t>(b ^ before)));
        columnChanges += static_cast<uint32_t>(std::popcount(static_cast<uint8_t>((b ^ (b >> 1)) & 0x7F)));
        ink += static_cast<uint32_t>(std::popcount(b));
        mixed += b != 0x00 && b != 0xFF;
        seen[b] = 1;
        before = b;
    }
    for (const uint8_t value : seen)
        s.distinctBytes += value;
    const double n = static_cast<double>(block.size());
    s.asciiShare = text / n;
    s.rowChanges = rowChanges / n;
    s.columnChanges = columnChanges / n;
    s.ink = ink / n;
    s.mixedShare = mixed / n;
    return s;
}

BlockClass ClassifyBlock(const BlockStatistics& s)
{
    if (s.distinctBytes <= 1)
        return BlockClass::Blank;
    if (s.asciiShare <= MAX_ASCII_SHARE && s.rowChanges <= MAX_ROW_CHANGES && s.columnChanges <= MAX_COLUMN_CHANGES)
        return BlockClass::Graphic;
    return BlockClass::Other;
}

double PackedColumnChanges(std::span<const uint8_t> cells)
{
    const size_t count = cells.size() / 3;
    uint32_t changes = 0;
    for (size_t c = 0; c < count; ++c)
        changes += static_cast<uint32_t>(std::popcount(static_cast<uint8_t>(cells[3 * c + 1] ^ cells[3 * c + 2])));
    return count ? static_cast<double>(changes) / count : 0.0;
}

double IsolatedInkShare(std::span<const uint8_t> bytes)
{
    uint32_t isolated = 0, ink = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint32_t b = bytes[i];
        const uint32_t left = i > 0 ? bytes[i - 1] : 0;
        const uint32_t right = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        isolated += static_cast<uint32_t>(std::popcount(b & ~(b << 1) & ~(b >> 1) & ~left & ~right & 0xFFu));
        ink += static_cast<uint32_t>(std::popcount(b));
    }
    return ink ? static_cast<double>(isolated) / ink : 0.0;
}
