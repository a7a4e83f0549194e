#pragma once

#include "block_statistics.h"
#include "finder_explanation.h"
#include "glyph_tables.h"

#include <cstdint>
#include <span>
#include <vector>

// The first stage: the dump's blocks classed, the ranges of graphic blocks, and the windows laid
// over them to be read.

struct Window {
    ByteSpan bytes;
    bool logo;
};

std::vector<BlockClass> ClassifyBlocks(std::span<const uint8_t> dump, int32_t threads);

// Runs of graphic blocks, bridging short runs of blank blocks between them, with a block more
// at either end.
std::vector<ByteSpan> GraphicRanges(const std::vector<BlockClass>& classes, size_t dumpSize);

// Where fonts stored glyph after glyph may lie: around graphic blocks, as the blank separator
// columns and the strokes of glyphs make some of their blocks look like other data.
std::vector<ByteSpan> FontSpans(const std::vector<BlockClass>& classes, size_t dumpSize);

// Records the class of the block at the explained offset, or the graphic range it lies in.
void ExplainBlocks(std::span<const uint8_t> dump, const std::vector<BlockClass>& classes,
                   const std::vector<ByteSpan>& ranges, size_t minLength, FindExplanation& explanation);

// Windows over a range at a few sizes, half overlapping: small ones find small pictures, large
// ones hold two bands of wide pictures.
void AddWindows(const ByteSpan& range, std::vector<Window>& windows);
