#include "finder_looks.h"

#include "block_statistics.h"
#include "byte_words.h"
#include "band_seams.h"
#include "finder_tunables.h"
#include "lag_signals.h"
#include "view_state.h"

#include <algorithm>
#include <bit>
#include <cmath>

RegionKind KindOfPicture(std::span<const uint8_t> bytes, int32_t layout, int32_t width)
{
    if (width >= MAX_STACKED_GLYPH_WIDTH)
        return RegionKind::Image;
    if (layout != LAYOUT_BYTE)
        return RegionKind::Font;
    const std::vector<double> similarity = ColumnSimilarity(bytes, MAX_ITEM_BANDS * width);
    const int32_t most = std::min(MAX_ITEM_BANDS, (static_cast<int32_t>(similarity.size()) - 1) / width);
    double best = -1;
    for (int32_t b = 2; b <= most; ++b)
        best = std::max(best, similarity[b * width]);
    int32_t bands = 2;
    while (bands < most && similarity[bands * width] < best - MAX_ITEM_SHORTFALL)
        ++bands;
    return bands * BAND_ROWS == width ? RegionKind::Image : RegionKind::Font;
}

namespace {

// Row changes per byte where a solid area of a drawing meets an empty one: a run of 0x00 next to
// a run of 0xFF, each two bytes at least, which a table of numbers with 0xFFFF fields has not.
double SolidEdgeChanges(std::span<const uint8_t> bytes)
{
    // The top bit of each byte of `eight` that is 0.
    auto zero = [](uint64_t eight) {
        constexpr uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7Fu;
        return ~(((eight & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | eight) & ~LOW_SEVEN_BITS;
    };
    size_t edges = 0, i = 2;
    // Eight bytes a word, each against the two before it and the one after.
    for (; i + 9 <= bytes.size(); i += 8) {
        const uint64_t at = EightBytes(bytes.data() + i), before = EightBytes(bytes.data() + i - 1);
        const uint64_t twoBefore = EightBytes(bytes.data() + i - 2), after = EightBytes(bytes.data() + i + 1);
        edges += static_cast<size_t>(std::popcount((zero(at) | zero(~at)) & zero(~(at ^ before)) &
                                                   zero(twoBefore ^ before) & zero(after ^ at)));
    }
    for (; i + 1 < bytes.size(); ++i)
        edges += (bytes[i] == 0x00 || bytes[i] == 0xFF) && (bytes[i] ^ bytes[i - 1]) == 0xFF &&
                 bytes[i - 2] == bytes[i - 1] && bytes[i + 1] == bytes[i];
    return bytes.empty() ? 0.0 : BAND_ROWS * static_cast<double>(edges) / static_cast<double>(bytes.size());
}

// Whether bytes of fill values hold 16-bit numbers: pairs of other bytes among them that keep to
// one parity of address, as no drawing's do.
bool HoldsAlignedWords(std::span<const uint8_t> bytes, size_t address)
{
    const WordPairs pairs = CountWordPairs(bytes, address);
    const uint32_t aligned = std::max(pairs.even, pairs.odd);
    return aligned >= MIN_ALIGNED_WORD_PAIRS && aligned >= MIN_ALIGNED_WORD_SHARE * (pairs.even + pairs.odd);
}

}

ByteLook MeasureLook(std::span<const uint8_t> bytes)
{
    const BlockStatistics s = MeasureBlockBits(bytes);
    const bool small = bytes.size() < MAX_SMALL_PICTURE_BYTES;
    const bool plain =
        s.columnChanges <= (small ? MAX_SMALL_PICTURE_COLUMN_CHANGES : MAX_PICTURE_COLUMN_CHANGES) &&
        std::llround(s.mixedShare * static_cast<double>(bytes.size())) >= MIN_MIXED_BYTES &&
        HoldsDistinctBytes(bytes, small ? MIN_SMALL_DISTINCT_BYTES : MIN_DISTINCT_BYTES) &&
        s.rowChanges - SolidEdgeChanges(bytes) <=
            std::max(MAX_ROW_CHANGES_PER_MIXED * s.mixedShare, MAX_ROW_CHANGES_IN_WHOLE_BYTES);
    // Bytes that fail those tests look drawn at no width, however their ink hangs together.
    return {plain, plain ? IsolatedInkShare(bytes) : 0.0};
}

bool LooksDrawn(const ByteLook& look, std::span<const uint8_t> bytes, int32_t width)
{
    const bool glyphs = width < MAX_STACKED_GLYPH_WIDTH &&
                        bytes.size() >= MIN_STACKED_GLYPH_BANDS * static_cast<size_t>(width);
    const bool hangsTogether =
        glyphs ? look.isolated <= MAX_THIN_GLYPH_ISOLATED_INK &&
                     IsolatedGlyphInkShare(bytes, static_cast<size_t>(width)) <= MAX_ISOLATED_INK
               : look.isolated <= MAX_ISOLATED_INK;
    return look.plain && hangsTogether;
}

bool MayLookDrawn(const ByteLook& look)
{
    return look.plain && look.isolated <= std::max(MAX_ISOLATED_INK, MAX_THIN_GLYPH_ISOLATED_INK);
}

bool PackedLooksDrawn(std::span<const uint8_t> bytes, size_t address, int32_t width)
{
    constexpr int32_t layout = LAYOUT_PACKED;
    const int32_t distinct =
        bytes.size() >= MAX_SMALL_PICTURE_BYTES ? MIN_LARGE_PACKED_DISTINCT_BYTES : MIN_PACKED_DISTINCT_BYTES;
    return !HoldsAlignedWords(bytes, address) && HoldsDistinctBytes(bytes, distinct) &&
           PackedColumnChanges(bytes) <= MAX_PACKED_COLUMN_CHANGES && PackedCellRowContinuity(bytes, 0) >= 0 &&
           PackedIsolatedInkShare(bytes, BandBytes(layout, width) / BandBytes(layout, 1)) <= MAX_PACKED_ISOLATED_INK;
}

double RepeatedBandBytes(std::span<const uint8_t> bytes, int32_t width)
{
    const size_t band = static_cast<size_t>(width);
    size_t mixed = 0, repeated = 0;
    for (size_t i = band; i < bytes.size(); ++i)
        if (bytes[i] != 0x00 && bytes[i] != 0xFF) {
            ++mixed;
            repeated += bytes[i] == bytes[i - band];
        }
    return mixed ? static_cast<double>(repeated) / static_cast<double>(mixed) : 0.0;
}

bool FewBandsLookDrawn(std::span<const uint8_t> bytes, int32_t width)
{
    const BlockStatistics s = MeasureBlockBits(bytes);
    return RepeatedBandBytes(bytes, width) <= MAX_REPEATED_BAND_BYTES &&
           s.columnChanges <= MAX_MIXED_COLUMN_CHANGES * s.mixedShare;
}
