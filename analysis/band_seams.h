#pragma once

#include "lag_signals.h"

#include <cstdint>
#include <span>

// Bytes of one band (one row of cells) at a viewer width: width cells in the byte layout,
// (width + 1) / 2 cells of three bytes in the packed layout.
size_t BandBytes(int32_t layout, int32_t width);

// Pixels of one cell across, the step between widths a cell apart: two in the packed layout.
int32_t CellPixels(int32_t layout);

// How the bottom row of one band meets the top row of the band under it.
enum class Seam {
    Joined,  // the set pixels carry on across it
    Blank,   // too few set pixels to tell
    Broken,  // they do not: another picture, or none
};

// The pairs of pixels on the seam between two bands, the bottom row's over the top row's.
PairCounts CountSeam(std::span<const uint8_t> upper, std::span<const uint8_t> lower, int32_t layout);

// How seams with these pairs in all meet.
Seam JudgeSeam(const PairCounts& counts);

Seam ClassifySeam(std::span<const uint8_t> upper, std::span<const uint8_t> lower, int32_t layout);

// The set pixels on the seam when it joins, 0 otherwise: how much a joined seam shows.
uint32_t JoinedSeamInk(std::span<const uint8_t> upper, std::span<const uint8_t> lower, int32_t layout);
