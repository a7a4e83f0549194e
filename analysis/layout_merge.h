#pragma once

#include "finder_explanation.h"
#include "region_finder.h"

#include <cstdint>
#include <span>
#include <vector>

// One list of regions from the searches of each layout, sorted by offset, none overlapping:
// where readings in two layouts overlap, the likelier one stays.
std::vector<FoundRegion> MergeLayouts(std::span<const uint8_t> dump, std::vector<FoundRegion> viewer,
                                      const std::vector<FoundRegion>& byteMsb, const std::vector<FoundRegion>& rows);

// Records where the merge gave the explained offset's bytes to a reading in another layout, or
// took them from the region the viewer's layouts found there.
void ExplainLayoutMerge(const std::vector<FoundRegion>& merged, FindExplanation& explanation);
