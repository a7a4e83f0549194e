#pragma once

#include "finder_explanation.h"
#include "found_region.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Proportional fonts stored as their glyphs' columns one after another, a blank column or a few
// between glyphs, in the bytes no region holds, as font regions added to `regions` (sorted by
// offset before and after).
void AddColumnFonts(std::span<const uint8_t> dump, size_t minLength, int32_t threads, std::vector<FoundRegion>& regions,
                    FindExplanation* explanation);
