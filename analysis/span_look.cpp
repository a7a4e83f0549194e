/*
 * Judges a span by vote: each block gets one look from its byte statistics or, failing those, its
 * entropy, and the look with the most blocks names the span.
 */
#include "span_look.h"

#include "block_statistics.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double MIN_TEXT_SHARE = 0.85;
// 256 random bytes spread to about 7.2 bits a byte; code, tables and text to 6.5 at most.
constexpr double MIN_RANDOM_BITS = 7.0;

double BitsPerByte(std::span<const uint8_t> block)
{
    std::array<uint32_t, 256> counts{};
    for (const uint8_t b : block)
        ++counts[b];
    double bits = 0;
    const double size = static_cast<double>(block.size());
    // Absent values are skipped, as 0 times log2(0) would turn the sum into NaN.
    for (const uint32_t count : counts)
        if (count != 0)
            bits -= count / size * std::log2(count / size);
    return bits;
}

SpanLook LookOfBlock(std::span<const uint8_t> block)
{
    const BlockStatistics statistics = MeasureBlock(block);
    if (statistics.distinctBytes <= 1 || statistics.mixedShare == 0)
        return SpanLook::Blank;
    if (statistics.asciiShare >= MIN_TEXT_SHARE)
        return SpanLook::Text;
    // Entropy is at most log2 of the block's size, so a last block under 128 bytes stays below 7
    // bits and reads as Data.
    return BitsPerByte(block) >= MIN_RANDOM_BITS ? SpanLook::Random : SpanLook::Data;
}

}

SpanLook LookOfSpan(std::span<const uint8_t> bytes)
{
    // Indexed by SpanLook's values, so its size must follow the enum.
    std::array<size_t, 4> blocks{};
    for (size_t at = 0; at < bytes.size(); at += LOOK_BLOCK_BYTES)
        ++blocks[static_cast<size_t>(LookOfBlock(bytes.subspan(at, std::min(LOOK_BLOCK_BYTES, bytes.size() - at))))];
    size_t most = 0;
    // Two Text and two Data blocks give Data; an empty span ties at zero throughout and ends at
    // Random.
    for (size_t look = 1; look < blocks.size(); ++look)
        if (blocks[look] >= blocks[most])
            most = look;
    return static_cast<SpanLook>(most);
}

const char* SpanLookName(SpanLook look)
{
    switch (look) {
    case SpanLook::Blank:
        return "blank or padding";
    case SpanLook::Text:
        return "text";
    case SpanLook::Data:
        return "code and data";
    case SpanLook::Random:
        return "compressed or random";
    }
    return "";
}
