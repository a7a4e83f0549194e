#pragma once

#include <array>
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

// The widest glyph whose places are weighed.
constexpr int32_t MAX_PLACE_PITCH = 16;

// The rows that neighbouring columns share, and that either inks, at each place of a glyph.
struct PlaceInk {
    std::array<uint32_t, MAX_PLACE_PITCH> shared{};
    std::array<uint32_t, MAX_PLACE_PITCH> inked{};
};

// Adds the pairs of each byte of `bytes` but the last and the byte after it, at the places of a
// glyph `pitch` columns wide, the first byte's place being `place`.
void AddPlaceInk(std::span<const uint8_t> bytes, size_t place, int32_t pitch, PlaceInk& ink);

// How far the ink that neighbouring columns share differs between the places of a glyph `pitch`
// columns wide: strokes run on inside a glyph and start afresh in the next. The chi-square of
// the shared rows at each place against their share over all places, with pitch - 1 degrees of
// freedom; it does not depend on which place the bytes start at.
double PlaceChiSquare(const PlaceInk& ink, int32_t pitch);
double PlaceChiSquare(std::span<const uint8_t> bytes, int32_t pitch);

// How far such a chi-square exceeds what chance gives, in its standard deviations: near 0 for
// bytes with no such period.
double ExcessOverChance(double chiSquare, int32_t pitch);
double PlaceExcess(std::span<const uint8_t> bytes, int32_t pitch);

// How far glyphs twice as wide explain the bytes better than glyphs `pitch` wide, in standard
// deviations of what chance adds: near 0 where the glyphs are `pitch` wide, large for records
// or glyph rows that repeat at twice that.
double DoubledPitchExcess(std::span<const uint8_t> bytes, int32_t pitch);
