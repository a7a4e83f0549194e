#pragma once

#include "finder_explanation.h"
#include "found_region.h"

#include <vector>

// The last stage: pieces of one picture that grew from different seeds, where a seam broke
// between them, touch or leave a few bands between them: they become one region.
std::vector<FoundRegion> JoinNeighbours(const std::vector<FoundRegion>& regions);

// Records the region found at the explained offset and the stage whose region it became; a step
// of its own when it was joined from pieces.
void ExplainJoining(const std::vector<FoundRegion>& pieces, const std::vector<FoundRegion>& joined,
                    FindExplanation& explanation);
