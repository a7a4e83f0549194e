#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// What the bytes say about themselves as the pixel columns of a small font, one byte a column,
// whatever the glyphs' widths.
struct ColumnLook {
    double edgeRow;    // the share of columns with ink in the top row or, if fewer, in the bottom one
    double zero;       // the share of blank columns
    double printable;  // the share of inked columns that are printable characters
};

ColumnLook LookOfColumns(std::span<const uint8_t> bytes);

// How far the ink that neighbouring columns share differs between the places of a glyph `pitch`
// columns wide: strokes run on inside a glyph and start afresh in the next. The chi-square of
// the shared rows at each place against their share over all places, with pitch - 1 degrees of
// freedom.
double PlaceChiSquare(std::span<const uint8_t> bytes, int32_t pitch);

// How far that chi-square exceeds what chance gives, in its standard deviations: near 0 for bytes
// with no such period.
double PlaceExcess(std::span<const uint8_t> bytes, int32_t pitch);

// How far glyphs twice as wide explain the bytes better than glyphs `pitch` wide, in standard
// deviations of what chance adds: near 0 where the glyphs are `pitch` wide, large for records
// or glyph rows that repeat at twice that.
double DoubledPitchExcess(std::span<const uint8_t> bytes, int32_t pitch);
