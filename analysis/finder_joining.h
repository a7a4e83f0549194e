#pragma once

#include "region_finder.h"

#include <vector>

// The last stage: pieces of one picture that grew from different seeds, where a seam broke
// between them, touch or leave a few bands between them: they become one region.
std::vector<FoundRegion> JoinNeighbours(const std::vector<FoundRegion>& regions);
