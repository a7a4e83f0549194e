#pragma once

#include "found_region.h"

#include <cstdint>
#include <span>
#include <vector>

struct FindOptions {
    int32_t minLength = 64;
    int32_t threads = 1;
};

// The parts of a dump that read as pictures or fonts, sorted by offset, none overlapping.
std::vector<FoundRegion> FindRegions(std::span<const uint8_t> dump, const FindOptions& options);

// "image", "font" or "other".
const char* RegionKindName(RegionKind kind);
