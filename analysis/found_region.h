#pragma once

#include <cstdint>

enum class RegionKind { Image, Font, Other };

struct FoundRegion {
    int32_t offset;
    int32_t length;
    int32_t width;   // the viewer width it reads upright at
    int32_t layout;  // LAYOUT_BYTE or LAYOUT_PACKED
    RegionKind kind;
    double score;    // in [0, 1]
};
