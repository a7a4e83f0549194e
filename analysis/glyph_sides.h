#pragma once

#include "finder_check.h"

#include <cstdint>
#include <span>

// Glyphs a byte across stored a row a byte, read with the most significant bit on the left
// (`row`): how many glyph bodies stand on more stems in their left half than in their right, and
// how many the other way. A stem runs down nearly all of its body.
struct StemSides {
    int32_t left = 0;
    int32_t right = 0;
};

StemSides CountStemSides(std::span<const uint8_t> bytes);

// The bit order such glyphs are stored in, with the share of glyphs that decided it: most Latin
// glyphs stand on stems at their left (B D E F K L P R b h k p, against d q J), so where more
// glyphs read in `row` stand on the right, the bytes hold them least significant bit on the left. A tie leaves
// the common order, `row`.
struct GlyphBitOrder {
    int32_t layout;
    Check check;
};

GlyphBitOrder ChooseGlyphBitOrder(const StemSides& sides);
