#pragma once

#include "width_suggestion.h"

#include <cstdint>
#include <span>
#include <vector>

// The widest row of the row layouts worth weighing, in bytes: one column filling the page.
constexpr int32_t MAX_ROW_BYTES = 77;

// Row layouts (row and row-lsb alike): for each row length in bytes in [1, maxRowBytes] (index
// = length), how much more every pixel is like the one under it, the same bit of the byte a row
// on, than chance; 0 where no more.
std::vector<double> RowContinuity(std::span<const uint8_t> bytes, int32_t maxRowBytes);

// The pixels beside each other inside a byte, bit k against bit k + 1, each pair's correlation
// weighed alike: a bit that never changes (the high bits of small numbers) adds nothing. Only
// bytes with ink and gaps count: among clear bytes any set byte makes all its bits look alike,
// while a drawing's set pixels run on beside each other inside its bytes too. Across a row in
// the row layouts, down a column in the byte layouts.
double InsideByteContinuity(std::span<const uint8_t> bytes);

// The widths (row lengths in bytes) at which these bytes read upright in the row layouts, best
// first, at most `count`.
std::vector<WidthCandidate> SuggestRowWidths(std::span<const uint8_t> bytes, size_t count);
