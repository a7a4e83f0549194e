#include "finder_looks.h"

#include "band_seams.h"
#include "block_statistics.h"
#include "byte_words.h"
#include "finder_tunables.h"
#include "lag_signals.h"
#include "view_state.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Pixel rows of a band of the byte layout.
constexpr int32_t BAND_ROWS = 8;

}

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
    size_t edges = 0, i = 2;
    // Eight bytes a word, each against the two before it and the one after.
    for (; i + 9 <= bytes.size(); i += 8) {
        const uint64_t at = EightBytes(bytes.data() + i), before = EightBytes(bytes.data() + i - 1);
        const uint64_t twoBefore = EightBytes(bytes.data() + i - 2), after = EightBytes(bytes.data() + i + 1);
        edges += static_cast<size_t>(std::popcount((ZeroBytes(at) | ZeroBytes(~at)) & ZeroBytes(~(at ^ before)) &
                                                   ZeroBytes(twoBefore ^ before) & ZeroBytes(after ^ at)));
    }
    for (; i + 1 < bytes.size(); ++i)
        edges += (bytes[i] == 0x00 || bytes[i] == 0xFF) && (bytes[i] ^ bytes[i - 1]) == 0xFF &&
                 bytes[i - 2] == bytes[i - 1] && bytes[i + 1] == bytes[i];
    return bytes.empty() ? 0.0 : BAND_ROWS * static_cast<double>(edges) / static_cast<double>(bytes.size());
}

// Whether bytes of fill values hold 16-bit numbers: pairs of other bytes among them that keep to
// one parity of address, as no drawing's do.
Check HoldsNoAlignedWords(std::span<const uint8_t> bytes, size_t address)
{
    const WordPairs pairs = CountWordPairs(bytes, address);
    const uint32_t aligned = std::max(pairs.even, pairs.odd);
    if (aligned >= MIN_ALIGNED_WORD_PAIRS && aligned >= MIN_ALIGNED_WORD_SHARE * (pairs.even + pairs.odd))
        return Failed("MIN_ALIGNED_WORD_SHARE", static_cast<double>(aligned) / (pairs.even + pairs.odd), MIN_ALIGNED_WORD_SHARE);
    return {};
}

// Whether at least `count` byte values occur.
Check HoldsDistinct(std::span<const uint8_t> bytes, const char* rule, int32_t count)
{
    return AtLeast(rule, DistinctBytesUpTo(bytes, count), count);
}

}

// The share of the bytes other than 0x00 and 0xFF in the quarter of the places of a 4- or 8-byte
// word that holds most of them: the fields of records of numbers keep to a few places, a
// drawing's edges fall anywhere. Below the limit when too few bytes say nothing.
double PlacedMixedShare(std::span<const uint8_t> bytes)
{
    uint32_t places[8] = {};
    uint32_t mixed = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != 0x00 && bytes[i] != 0xFF) {
            ++places[i % 8];
            ++mixed;
        }
    if (mixed < MIN_PLACED_MIXED_BYTES)
        return 0;
    uint32_t inWords[4] = {};
    for (size_t k = 0; k < 8; ++k)
        inWords[k % 4] += places[k];
    std::sort(std::begin(places), std::end(places));
    const uint32_t most = std::max(places[6] + places[7], *std::max_element(std::begin(inWords), std::end(inWords)));
    return static_cast<double>(most) / mixed;
}

ByteLook MeasureLook(std::span<const uint8_t> bytes)
{
    const BlockStatistics s = MeasureBlockBits(bytes);
    const bool small = bytes.size() < MAX_SMALL_PICTURE_BYTES;
    Check check = small ? AtMost("MAX_SMALL_PICTURE_COLUMN_CHANGES", s.columnChanges, MAX_SMALL_PICTURE_COLUMN_CHANGES)
                        : AtMost("MAX_PICTURE_COLUMN_CHANGES", s.columnChanges, MAX_PICTURE_COLUMN_CHANGES);
    if (check.Passed())
        check = AtLeast("MIN_MIXED_BYTES", static_cast<double>(std::llround(s.mixedShare * static_cast<double>(bytes.size()))),
                        MIN_MIXED_BYTES);
    if (check.Passed())
        check = small ? HoldsDistinct(bytes, "MIN_SMALL_DISTINCT_BYTES", MIN_SMALL_DISTINCT_BYTES)
                      : HoldsDistinct(bytes, "MIN_DISTINCT_BYTES", MIN_DISTINCT_BYTES);
    if (check.Passed())
        check = AtMost(s.mixedShare * MAX_ROW_CHANGES_PER_MIXED >= MAX_ROW_CHANGES_IN_WHOLE_BYTES
                           ? "MAX_ROW_CHANGES_PER_MIXED"
                           : "MAX_ROW_CHANGES_IN_WHOLE_BYTES",
                       s.rowChanges - SolidEdgeChanges(bytes),
                       std::max(MAX_ROW_CHANGES_PER_MIXED * s.mixedShare, MAX_ROW_CHANGES_IN_WHOLE_BYTES));
    if (check.Passed() && small)
        check = AtMost("MAX_PLACED_MIXED_SHARE", PlacedMixedShare(bytes), MAX_PLACED_MIXED_SHARE);
    // Bytes that fail those tests look drawn at no width, however their ink hangs together.
    const bool plain = check.Passed();
    return {plain ? IsolatedInkShare(bytes) : 0.0, check};
}

Check LooksDrawn(const ByteLook& look, std::span<const uint8_t> bytes, int32_t width)
{
    if (!look.Plain())
        return look.check;
    const bool glyphs = width < MAX_STACKED_GLYPH_WIDTH &&
                        bytes.size() >= MIN_STACKED_GLYPH_BANDS * static_cast<size_t>(width);
    if (!glyphs)
        return AtMost("MAX_ISOLATED_INK", look.isolated, MAX_ISOLATED_INK);
    const Check thin = AtMost("MAX_THIN_GLYPH_ISOLATED_INK", look.isolated, MAX_THIN_GLYPH_ISOLATED_INK);
    return thin.Passed() ? AtMost("MAX_ISOLATED_INK", IsolatedGlyphInkShare(bytes, static_cast<size_t>(width)), MAX_ISOLATED_INK)
                         : thin;
}

Check MayLookDrawn(const ByteLook& look)
{
    if (!look.Plain())
        return look.check;
    return AtMost(MAX_ISOLATED_INK > MAX_THIN_GLYPH_ISOLATED_INK ? "MAX_ISOLATED_INK" : "MAX_THIN_GLYPH_ISOLATED_INK",
                  look.isolated, std::max(MAX_ISOLATED_INK, MAX_THIN_GLYPH_ISOLATED_INK));
}

Check PackedLooksDrawn(std::span<const uint8_t> bytes, size_t address, int32_t width)
{
    constexpr int32_t layout = LAYOUT_PACKED;
    Check check = HoldsNoAlignedWords(bytes, address);
    if (check.Passed())
        check = bytes.size() >= MAX_SMALL_PICTURE_BYTES
                    ? HoldsDistinct(bytes, "MIN_LARGE_PACKED_DISTINCT_BYTES", MIN_LARGE_PACKED_DISTINCT_BYTES)
                    : HoldsDistinct(bytes, "MIN_PACKED_DISTINCT_BYTES", MIN_PACKED_DISTINCT_BYTES);
    if (check.Passed())
        check = AtMost("MAX_PACKED_COLUMN_CHANGES", PackedColumnChanges(bytes), MAX_PACKED_COLUMN_CHANGES);
    if (check.Passed())
        check = AtLeast("cell rows run on", PackedCellRowContinuity(bytes, 0), 0);
    if (check.Passed())
        check = AtMost("MAX_PACKED_ISOLATED_INK", PackedIsolatedInkShare(bytes, BandBytes(layout, width) / BandBytes(layout, 1)),
                       MAX_PACKED_ISOLATED_INK);
    return check;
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

Check FewBandsLookDrawn(std::span<const uint8_t> bytes, int32_t width)
{
    const BlockStatistics s = MeasureBlockBits(bytes);
    const Check repeated = AtMost("MAX_REPEATED_BAND_BYTES", RepeatedBandBytes(bytes, width), MAX_REPEATED_BAND_BYTES);
    return repeated.Passed() ? AtMost("MAX_MIXED_COLUMN_CHANGES", s.columnChanges, MAX_MIXED_COLUMN_CHANGES * s.mixedShare)
                             : repeated;
}
