#pragma once

#include "finder_blocks.h"
#include "finder_explanation.h"
#include "finder_taken.h"
#include "finder_window_reading.h"
#include "glyph_tables.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Glyphs wider than a byte table's, stacked band after band, read as a narrow picture at their
// width: the windows that read so, sorted by their ends.
std::vector<ByteSpan> WideGlyphWindows(const std::vector<Window>& windows, const std::vector<Reading>& readings);

// The glyph tables in `spans` that lie in bytes no picture took, as font regions. A few glyphs
// of a table may have read as a small picture: a table of many times its length takes its place.
// Glyphs wider than a byte table's are looked for only around `wide`, sorted by their ends: the
// windows that read as glyphs of such a width stacked down a column.
void AddFontTables(std::span<const uint8_t> dump, const std::vector<ByteSpan>& spans,
                   const std::vector<ByteSpan>& wide, size_t minLength, int32_t threads, TakenRegions& found,
                   FindExplanation* explanation);
