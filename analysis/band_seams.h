#pragma once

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

Seam ClassifySeam(std::span<const uint8_t> upper, std::span<const uint8_t> lower, int32_t layout);

// The set pixels on the seam when it joins, 0 otherwise: how much a joined seam shows.
uint32_t JoinedSeamInk(std::span<const uint8_t> upper, std::span<const uint8_t> lower, int32_t layout);

struct BandRun {
    size_t begin;
    size_t end;
    // The bands that carry ink, without the empty margins taken at either end.
    size_t drawnBegin;
    size_t drawnEnd;
    // Whether pieces of the drawing apart by empty bands were taken in.
    bool bridged;
};

// Grows the two bands that meet at `seam` band by band in both directions while the seams join
// (or are blank for a few bands at most) and the bands look like graphics, inside [low, high);
// with `bridgeGaps`, on past empty bands to further pieces of the drawing. Blank bands at either
// end are left out.
BandRun GrowBands(std::span<const uint8_t> dump, size_t seam, int32_t layout, int32_t width, size_t low, size_t high,
                  bool bridgeGaps);
