#include "glyph_sides.h"

#include "finder_tunables.h"
#include "layout.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

// Counts one glyph's body, the rows between two blank ones, on the side where more of its stems
// stand: H, M and N stand on both.
void AddStems(std::span<const uint8_t> body, StemSides& sides)
{
    if (body.size() < MIN_STEM_BODY_ROWS)
        return;
    std::array<size_t, 8> run{}, longest{};
    unsigned inked = 0;
    for (const uint8_t b : body) {
        inked |= b;
        for (size_t bit = 0; bit < 8; ++bit) {
            run[bit] = (b >> bit) & 1u ? run[bit] + 1 : 0;
            longest[bit] = std::max(longest[bit], run[bit]);
        }
    }
    // In `row` bit 7 is leftmost: bits above the middle of the inked ones lie left of it.
    const int middle2 = (std::bit_width(inked) - 1) + std::countr_zero(inked);
    int32_t left = 0, right = 0;
    for (size_t bit = 0; bit < 8; ++bit) {
        if (static_cast<double>(longest[bit]) < MIN_STEM_SHARE * static_cast<double>(body.size()))
            continue;
        const int bit2 = 2 * static_cast<int>(bit);
        left += bit2 > middle2;
        right += bit2 < middle2;
    }
    sides.left += left > right;
    sides.right += right > left;
}

}

StemSides CountStemSides(std::span<const uint8_t> bytes)
{
    StemSides sides;
    size_t begin = 0;
    for (size_t i = 0; i <= bytes.size(); ++i)
        if (i == bytes.size() || bytes[i] == 0) {
            AddStems(bytes.subspan(begin, i - begin), sides);
            begin = i + 1;
        }
    return sides;
}

GlyphBitOrder ChooseGlyphBitOrder(const StemSides& sides)
{
    const int32_t stems = sides.left + sides.right;
    const double rightShare = stems ? static_cast<double>(sides.right) / stems : 0.5;
    if (rightShare > 0.5)
        return {LAYOUT_ROW_LSB, {"more glyphs stand on the right read in row", static_cast<float>(rightShare), 0.5f, true}};
    return {LAYOUT_ROW, {"no more glyphs stand on the right read in row", static_cast<float>(rightShare), 0.5f, true}};
}
