#pragma once

#include "finder_explanation.h"
#include "region_finder.h"

#include <cstdint>
#include <span>
#include <vector>

// The pictures and fonts stored row by row, eight pixels across a byte (row and row-lsb), sorted
// by offset, none overlapping; with an explanation, the readings of the windows over its offset
// and the region that holds it.
std::vector<FoundRegion> FindRowRegions(std::span<const uint8_t> dump, size_t minLength, int32_t threads,
                                        FindExplanation* explanation);
