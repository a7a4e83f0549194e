#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct WidthCandidate {
    int32_t width;
    double score;  // in [0, 1]
};

// The likely viewer widths for these bytes drawn in `layout` from their first byte, best first,
// at most `count` of them; none for a layout that draws nothing.
std::vector<WidthCandidate> SuggestWidths(std::span<const uint8_t> bytes, int32_t layout, size_t count);
