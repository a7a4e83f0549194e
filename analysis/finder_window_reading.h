#pragma once

#include "finder_blocks.h"
#include "view_state.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The second stage: each window read at every width, in both layouts, for the seed of a picture.

struct Reading {
    bool found = false;
    int32_t layout = LAYOUT_BYTE;
    int32_t width = 0;
    double score = 0;
    size_t phase = 0;
    bool logo = false;
    // Read among the widths of screens only, which the grown picture keeps to.
    bool screen = false;
};

// A logo window is read in the byte layout only, and narrow readings of it are left out: so few
// bytes of packed cells or of glyphs stacked down a column are matched by plain data as well.
Reading ReadLogo(std::span<const uint8_t> bytes);

// The reading of every window, on up to `threads` threads.
std::vector<Reading> ReadWindows(std::span<const uint8_t> dump, const std::vector<Window>& windows, int32_t threads);
