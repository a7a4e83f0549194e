#pragma once

#include "found_region.h"

#include <cstdint>
#include <span>
#include <vector>

class FindExplanation;

struct FindOptions {
    int32_t minLength = 64;
    int32_t threads = 1;
    // Where to record what each stage decided about the bytes at one offset; none by default.
    FindExplanation* explanation = nullptr;
};

// The parts of a dump that read as pictures or fonts, sorted by offset, none overlapping.
std::vector<FoundRegion> FindRegions(std::span<const uint8_t> dump, const FindOptions& options);

// "image", "font" or "other".
const char* RegionKindName(RegionKind kind);
