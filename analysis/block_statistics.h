#pragma once

#include <cstdint>
#include <span>

// Byte statistics of a short block that tell a stored picture from machine code, text,
// compressed data and padding.
struct BlockStatistics {
    double asciiShare;          // printable characters, tabs and line ends
    double rowChanges;          // bits that differ from the byte before, per byte
    double columnChanges;       // neighbouring bits inside a byte that differ, per byte
    double ink;                 // set bits per byte
    double mixedShare;          // bytes other than 0x00 and 0xFF
    int32_t distinctBytes;
};

BlockStatistics MeasureBlock(std::span<const uint8_t> block);

// The same but for asciiShare and distinctBytes, left 0: grown pictures are judged by their bits,
// and their runs are long.
BlockStatistics MeasureBlockBits(std::span<const uint8_t> block);

// Whether at least `count` byte values occur, read only until they have.
bool HoldsDistinctBytes(std::span<const uint8_t> block, int32_t count);

// How many byte values occur, counted up to `count`.
int32_t DistinctBytesUpTo(std::span<const uint8_t> block, int32_t count);

// How a block is seen before any width is tried.
enum class BlockClass { Blank, Graphic, Other };

BlockClass ClassifyBlock(std::span<const uint8_t> block);

// The same for the dump's blocks of 64 bytes, which also calls graphic the dithers of mid-grey
// and thin fonts stored glyph after glyph that neighbouring bytes and bits do not show; bands
// being grown keep to the first test.
BlockClass ClassifyDumpBlock(std::span<const uint8_t> block);


// Packed layout: bits that differ between the two pixel columns of a cell (its second and third
// byte), per cell. In a picture neighbouring columns mostly agree; in plain data about half of
// the bits differ.
double PackedColumnChanges(std::span<const uint8_t> cells);

// The share of set bits with no set neighbour above, below, left or right in the byte layout:
// strokes and areas of a drawing hang together, the bits of machine code mostly do not.
double IsolatedInkShare(std::span<const uint8_t> bytes);

// The same for cells of the packed layout, `cellsPerRow` cells a band: there a byte's bits are
// not one column, and the bytes beside a byte are not the columns beside it.
double PackedIsolatedInkShare(std::span<const uint8_t> cells, size_t cellsPerRow);

// Pairs of bytes other than 0x00 and 0xFF with a 0x00 or 0xFF byte either side (16-bit numbers
// among fill words), counted by whether they start at an even or an odd address; `address` is
// that of bytes[0].
struct WordPairs {
    uint32_t even = 0;
    uint32_t odd = 0;
};
WordPairs CountWordPairs(std::span<const uint8_t> bytes, size_t address);

// The same for glyphs stacked down a column `width` bytes wide, counting the neighbours beside
// them aslant and those in the bands above and below: the strokes of thin glyphs run aslant and
// cross from band to band.
double IsolatedGlyphInkShare(std::span<const uint8_t> bytes, size_t width);
