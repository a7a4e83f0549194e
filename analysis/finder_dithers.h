#pragma once

#include "finder_explanation.h"
#include "found_region.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// How a span reads as a dithered picture: the width at which the ink of its columns continues
// into the band under them, its bit order, and the rule that took or rejected it.
struct DitherReading {
    int32_t width = 0;
    double continuity = 0;
    // Whether the seams pair the right rows with each byte's bits mirrored (byte-msb).
    bool mirrored = false;
    bool found = false;
    Check check;
};

DitherReading ReadDither(std::span<const uint8_t> bytes);

// Dithered pictures in bytes no region of `regions` holds, added to them as byte-layout images,
// the regions sorted by offset. Their pixels look like noise from one to the next, so neither band
// seams nor blocks show them; the ink of their columns, a grey that changes slowly, does.
void AddDitheredPictures(std::span<const uint8_t> dump, size_t minLength, int32_t threads,
                         std::vector<FoundRegion>& regions, FindExplanation* explanation);
