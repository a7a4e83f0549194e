#pragma once

#include "region_picture.h"

#include <cstdint>
#include <span>
#include <vector>

// The region's picture as extract writes it: every row of cells whole, bytes past the dump blank,
// set where a bit is set, or where it is clear when invert is given.
RegionPicture ExtractedPicture(std::span<const uint8_t> dump, const RegionShape& shape, bool invert);

// The region's bytes with the picture laid over the top left of its cells, as put stores it; the
// pixels of its cells outside the picture keep their bits. The picture must be as wide as the
// cells and no taller, and the region must lie inside the dump.
std::vector<uint8_t> EditedRegion(std::span<const uint8_t> dump, const RegionShape& shape,
                                  const RegionPicture& picture, bool invert);
