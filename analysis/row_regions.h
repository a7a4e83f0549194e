#pragma once

#include "region_finder.h"

#include <cstdint>
#include <span>
#include <vector>

// The pictures and fonts stored row by row, eight pixels across a byte (row and row-lsb), sorted
// by offset, none overlapping.
std::vector<FoundRegion> FindRowRegions(std::span<const uint8_t> dump, size_t minLength, int32_t threads);
