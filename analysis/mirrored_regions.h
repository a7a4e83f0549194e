#pragma once

#include "region_finder.h"

#include <cstdint>
#include <span>
#include <vector>

// The pictures and fonts of the byte-msb layout: those the viewer's layouts' search finds in the
// byte layout once each byte's bits are mirrored, whose band seams join in that bit order
// rather than in the byte layout's, over the pictures of the byte layout found there too
// (`viewer`, sorted by offset). Sorted by offset, none overlapping.
std::vector<FoundRegion> FindByteMsbRegions(std::span<const uint8_t> dump, const FindOptions& options,
                                            const std::vector<FoundRegion>& viewer);
