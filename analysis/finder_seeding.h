#pragma once

#include "block_statistics.h"
#include "finder_blocks.h"
#include "finder_growing.h"
#include "finder_taken.h"
#include "finder_window_reading.h"

#include <cstdint>
#include <span>
#include <vector>

// The third stage: the clearest readings first, each grows band by band from its strongest seam
// into a picture, and what it takes is not grown into again. Seeds grow a batch at a time on
// `threads` threads.
void GrowSeeds(std::span<const uint8_t> dump, const std::vector<Window>& windows, const std::vector<Reading>& readings,
               int32_t threads, TakenRegions& found, Growing& growing);

// A small logo beside a picture in a cluster lies in no window of its own size, and a window
// over the picture's end reads the picture: logo windows over the ends of each grown picture,
// and a little past them, seed what the picture grew into or left beside it.
void AddLogosAtEnds(std::span<const uint8_t> dump, const std::vector<BlockClass>& classes, TakenRegions& found,
                    Growing& growing);
