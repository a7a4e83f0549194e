#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// A run of bands grown from a seed's seam.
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
