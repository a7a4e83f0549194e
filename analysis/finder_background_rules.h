#pragma once

#include "finder_check.h"
#include "finder_explanation.h"
#include "found_region.h"

#include <cstdint>
#include <span>
#include <vector>

// The rules that turn away a region whose bytes are plain data of a known kind, whatever the
// stage and layout that found it: the first rule it fails, or the last one weighed.
Check JudgeBackground(std::span<const uint8_t> dump, const FoundRegion& region);

// Leaves out the regions a background rule turns away, and explains those over the offset.
void DropBackground(std::span<const uint8_t> dump, std::vector<FoundRegion>& regions, FindExplanation* explanation);
