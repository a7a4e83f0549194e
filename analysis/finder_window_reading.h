#pragma once

#include "finder_blocks.h"
#include "finder_check.h"
#include "finder_explanation.h"
#include "view_state.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The second stage: each window read at every width, in both layouts, for the seed of a picture.

// Small, as a search keeps one for every window.
struct Reading {
    double score = 0;
    int32_t layout = LAYOUT_BYTE;
    int32_t width = 0;
    // The first byte of the cells read, 0 to 2.
    uint8_t phase = 0;
    bool found = false;
    bool logo = false;
    // Read among the widths of screens only, which the grown picture keeps to.
    bool screen = false;
    // The rule that left it no seed, with its figures.
    Check check;
};

// A logo window is read in the byte layout only, and narrow readings of it are left out: so few
// bytes of packed cells or of glyphs stacked down a column are matched by plain data as well.
Reading ReadLogo(std::span<const uint8_t> bytes);
// The same with room for the window's scores, which a caller reading many windows keeps.
Reading ReadLogo(std::span<const uint8_t> bytes, std::vector<double>& scores);

// The layout and width of a reading, in words.
std::string DescribeReading(const Reading& reading);

// The reading of every window, on up to `threads` threads; those of the windows over the
// explained offset are recorded when an explanation is asked for.
std::vector<Reading> ReadWindows(std::span<const uint8_t> dump, const std::vector<Window>& windows, int32_t threads,
                                 FindExplanation* explanation);
