/*
 * Measures how far bytes read as one-byte pixel columns show a glyph period. Pairs of neighbouring
 * bytes are tallied by place, the tallies give a chi-square, and that is scaled to standard
 * deviations. The tally, the chi-square and the scaling must be given the same pitch.
 */
#include "font_columns.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

ColumnLook LookOfColumns(std::span<const uint8_t> bytes)
{
    size_t top = 0, bottom = 0, zero = 0, printable = 0;
    for (const uint8_t b : bytes) {
        top += b & 1u;
        bottom += b >> 7;
        zero += b == 0;
        printable += b >= 0x20 && b <= 0x7E;
    }
    // Empty input divides by 1, so its shares come out 0.
    const double n = bytes.empty() ? 1.0 : static_cast<double>(bytes.size());
    const size_t inked = bytes.size() - zero;
    return {static_cast<double>(std::min(top, bottom)) / n, static_cast<double>(zero) / n,
            inked ? static_cast<double>(printable) / static_cast<double>(inked) : 0.0};
}

void AddPlaceInk(std::span<const uint8_t> bytes, size_t place, int32_t pitch, PlaceInk& ink)
{
    const size_t p = static_cast<size_t>(std::clamp(pitch, 2, MAX_PLACE_PITCH));
    place %= p;
    // A pair counts at its first byte's place, so place p - 1 holds the pairs that cross into the
    // next glyph. 0x0F before 0x3C adds 2 shared rows and 6 inked.
    for (size_t i = 0; i + 1 < bytes.size(); ++i, place = place + 1 == p ? 0 : place + 1) {
        ink.shared[place] += static_cast<uint32_t>(std::popcount(static_cast<uint32_t>(bytes[i] & bytes[i + 1])));
        ink.inked[place] += static_cast<uint32_t>(std::popcount(static_cast<uint32_t>(bytes[i] | bytes[i + 1])));
    }
}

double PlaceChiSquare(const PlaceInk& ink, int32_t pitch)
{
    const size_t p = static_cast<size_t>(std::clamp(pitch, 2, MAX_PLACE_PITCH));
    uint64_t allShared = 0, allInked = 0;
    for (size_t place = 0; place < p; ++place) {
        allShared += ink.shared[place];
        allInked += ink.inked[place];
    }
    const double share = allInked ? static_cast<double>(allShared) / static_cast<double>(allInked) : 0.0;
    // At either bound the variance below is zero; no ink at all ends here too.
    if (share <= 0 || share >= 1)
        return 0;
    double chiSquare = 0;
    for (size_t place = 0; place < p; ++place) {
        const double expected = ink.inked[place] * share;
        // With 100 inked rows, 60 shared and a share of 0.5, a place adds 10 * 10 / 25 = 4.
        if (expected > 0)
            chiSquare += (ink.shared[place] - expected) * (ink.shared[place] - expected) / (expected * (1 - share));
    }
    return chiSquare;
}

double PlaceChiSquare(std::span<const uint8_t> bytes, int32_t pitch)
{
    PlaceInk ink;
    AddPlaceInk(bytes, 0, pitch, ink);
    return PlaceChiSquare(ink, pitch);
}

double ExcessOverChance(double chiSquare, int32_t pitch)
{
    // Chance gives a mean of `freedom` and a variance of twice that: at pitch 9, 24 becomes (24 -
    // 8) / 4 = 4.
    const double freedom = static_cast<double>(std::max(pitch, 2) - 1);
    return (chiSquare - freedom) / std::sqrt(2.0 * freedom);
}

double PlaceExcess(std::span<const uint8_t> bytes, int32_t pitch)
{
    return ExcessOverChance(PlaceChiSquare(bytes, pitch), pitch);
}

double DoubledPitchExcess(std::span<const uint8_t> bytes, int32_t pitch)
{
    // Doubling the pitch adds (2 * pitch - 1) - (pitch - 1) = pitch degrees of freedom, which
    // holds while 2 * pitch stays within MAX_PLACE_PITCH.
    const double added = static_cast<double>(std::max(pitch, 1));
    return (PlaceChiSquare(bytes, 2 * pitch) - PlaceChiSquare(bytes, pitch) - added) / std::sqrt(2.0 * added);
}
