#pragma once

#include "found_region.h"
#include "glyph_tables.h"

#include <cstddef>
#include <vector>

// The bytes of a dump of `size` bytes that none of `regions` (sorted by offset) holds.
std::vector<ByteSpan> FreeSpans(const std::vector<FoundRegion>& regions, size_t size);
