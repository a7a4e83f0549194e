#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The repeat of a font stored row by row, glyph after glyph, `rowBytes` a row: the rows of one
// glyph and how far the row continuity there stands above the rows one before and after it.
struct GlyphRepeat {
    int32_t rows = 0;
    double peak = 0;
};

// From the row continuity of the bytes (RowContinuity, up to two rows past the tallest glyph):
// the clearest repeat, or the shortest whose repeat is nearly as clear, as glyphs two apart repeat
// too. Rows 0 when none stands out.
GlyphRepeat FindGlyphRepeat(const std::vector<double>& continuity, int32_t rowBytes);

// Whether the glyphs of a font stored so stand upright, taller than wide: more of a glyph's rows
// than of its pixel columns carry ink, and some column of the cell none. Read in the byte layout
// the same bytes show each glyph transposed, lying on its side.
bool GlyphsStandUpright(std::span<const uint8_t> bytes, int32_t rowBytes);
// The same for glyphs of that many rows.
bool GlyphsStandUpright(std::span<const uint8_t> bytes, int32_t rowBytes, int32_t glyphRows);
