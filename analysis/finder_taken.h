#pragma once

#include "found_region.h"
#include "glyph_tables.h"

#include <cstddef>
#include <map>
#include <vector>

// The regions found so far and the bytes each took, which no other picture grows into.
struct TakenRegions {
    // The end of the bytes taken from each offset.
    std::map<size_t, size_t> taken;
    // The index in `regions` of the picture that took the bytes from each offset in `taken`.
    std::map<size_t, size_t> owners;
    std::vector<FoundRegion> regions;
};

// Where a picture growing around `at` must stop: the regions already taken.
ByteSpan FreeAround(const std::map<size_t, size_t>& taken, size_t at, size_t dumpSize);

// Adds a grown picture to the regions, its bytes taken and owned by it.
void AddTaken(const FoundRegion& region, TakenRegions& found);
