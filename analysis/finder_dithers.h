#pragma once

#include "finder_blocks.h"
#include "finder_explanation.h"
#include "finder_taken.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// How a span reads as a dithered picture: the width at which the ink of its columns continues
// into the band under them, and the rule that took or rejected it.
struct DitherReading {
    int32_t width = 0;
    double continuity = 0;
    bool found = false;
    Check check;
};

DitherReading ReadDither(std::span<const uint8_t> bytes);

// Dithered pictures in bytes no other stage took, as byte-layout images. Their pixels look like
// noise from one to the next, so neither band seams nor blocks show them; the ink of their
// columns, a grey that changes slowly, does.
void AddDitheredPictures(std::span<const uint8_t> dump, const std::vector<BlockClass>& classes, size_t minLength,
                         int32_t threads, TakenRegions& found, FindExplanation* explanation);
