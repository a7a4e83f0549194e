#pragma once

#include "finder_explanation.h"
#include "found_region.h"
#include "glyph_tables.h"

#include <cstdint>
#include <span>
#include <vector>

// Large tables of glyphs two bands tall (CJK glyphs of 12 to 16 pixels), stored band after band,
// among `spans` (sorted, and searched together across short gaps): a glyph's upper band continues into its lower one, but a glyph does not continue
// into the next. Such a table fills its glyph cells, so it leaves no blank separator column to
// the glyph-table stage, and grows from seeds in pieces only. A table found takes the place of the
// regions that lie mostly inside it; `explanation`, when given, hears of one over its offset.
void AddStackedGlyphTables(std::span<const uint8_t> dump, const std::vector<ByteSpan>& spans, int32_t threads,
                           std::vector<FoundRegion>& regions, FindExplanation* explanation);
