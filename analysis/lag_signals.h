#pragma once

#include <cstdint>
#include <span>
#include <vector>

// How much more alike two bits at a fixed distance are than two bits drawn at random with the
// same densities: the correlation of their 2 x 2 table, in [-1, 1], 0 when one bit never varies,
// shrunk towards 0 when only a few bits vary.
struct PairCounts {
    uint64_t pairs = 0;
    uint64_t firstOnes = 0;
    uint64_t secondOnes = 0;
    uint64_t bothOnes = 0;

    void Add(bool first, bool second)
    {
        ++pairs;
        firstOnes += first;
        secondOnes += second;
        bothOnes += first && second;
    }
};
double Correlation(const PairCounts& counts);

// Byte layout: for each width w in [firstWidth, maxWidth] (index w), the correlation of the bottom
// row (bit 7) of every cell with the top row (bit 0) of the cell w bytes on, right under it when
// the rows are w cells wide, 0 where they are no more alike than chance. The widths below
// firstWidth (1 to 64) stay 0.
std::vector<double> ByteBandContinuity(std::span<const uint8_t> bytes, int32_t firstWidth, int32_t maxWidth);
// The same into `continuity`, whose room a caller reading window after window keeps.
void ByteBandContinuity(std::span<const uint8_t> bytes, int32_t firstWidth, int32_t maxWidth,
                        std::vector<double>& continuity);

// Byte layout: the band continuity at the width where the bands join best, up to a page wide.
double BestBandSeam(std::span<const uint8_t> bytes);

// Byte layout: of the widths within `reach` of `width`, the one at which the seams between bands
// slant as neighbouring rows inside a band do. The seam of the right width looks like any two
// neighbouring rows; one a cell off shifts every slant by a cell, which a filled area or a
// dither barely shows in the seam's correlation at that width alone.
int32_t MatchSeamSlants(std::span<const uint8_t> bytes, int32_t width, int32_t reach);

// Packed layout: the same for cells per row, from the cells' own rows.
int32_t MatchPackedSeamSlants(std::span<const uint8_t> bytes, int32_t cells, int32_t reach);

// Packed layout: the same for each count of cells per row in [firstCells, maxCells], cells of three
// bytes from `phase`: the bottom rows (bit 7 of the second and third byte) against the top rows of
// the cell below (bits 0 and 4 of its first byte), into `continuity`, whose room a caller reading
// window after window keeps.
void PackedBandContinuity(std::span<const uint8_t> bytes, size_t phase, int32_t firstCells, int32_t maxCells,
                          std::vector<double>& continuity);

// The seams again, each bottom row paired with the row two under it, in the band below: a dither
// alternates neighbouring rows, which then disagree at the picture's width and agree a cell
// beside it, while rows two apart agree at the width again. Byte layout per width, packed layout
// per count of cells from `phase` (index as for the band continuity).
std::vector<double> ByteTwoRowContinuity(std::span<const uint8_t> bytes, int32_t maxWidth);
std::vector<double> PackedTwoRowContinuity(std::span<const uint8_t> bytes, size_t phase, int32_t maxCells);

// Packed layout, cells of three bytes from `phase`: how much more the rows of a cell continue
// from its first byte into the other two (the rows above and below the middle of a cell's
// column) than from the lower half of the first byte into its upper half (the two columns' top
// rows, one beside the other); below 0 in bytes drawn a column a byte, whose rows continue
// inside each byte.
double PackedCellRowContinuity(std::span<const uint8_t> bytes, size_t phase);

// For each lag in [1, maxLag] (index lag), the correlation of every bit of a byte with the same
// bit of the byte `lag` on, pooled over the eight bits: high at the pitch of repeated columns.
std::vector<double> ColumnSimilarity(std::span<const uint8_t> bytes, int32_t maxLag);
