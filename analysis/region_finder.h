#pragma once

#include <cstdint>
#include <span>
#include <vector>

enum class RegionKind { Image, Font, Other };

struct FoundRegion {
    int32_t offset;
    int32_t length;
    int32_t width;   // the viewer width it reads upright at
    int32_t layout;  // any of the layouts core/layout.h describes
    RegionKind kind;
    double score;    // in [0, 1]
};

struct FindOptions {
    int32_t minLength = 64;
    int32_t threads = 1;
};

// The parts of a dump that read as pictures or fonts in any of the five layouts, sorted by
// offset, none overlapping.
std::vector<FoundRegion> FindRegions(std::span<const uint8_t> dump, const FindOptions& options);

// The same in the viewer's own layouts only, byte and packed.
std::vector<FoundRegion> FindViewerLayoutRegions(std::span<const uint8_t> dump, const FindOptions& options);

// "image", "font" or "other".
const char* RegionKindName(RegionKind kind);
