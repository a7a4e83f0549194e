#pragma once

#include "finder_check.h"
#include "found_region.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Whether the bytes of a grown picture look drawn rather than computed, and what kind it is.

// How a byte picture's bytes look, measured once for every width it is judged at: whether they
// pass the tests of every width, and the share of their ink that stands alone.
struct ByteLook {
    double isolated;
    // The test of every width that they failed, if any.
    Check check;

    bool Plain() const { return check.Passed(); }
};

// A narrow picture is a column of items stacked one under another, each a few bands tall: the
// items repeat best at their own height. Square items are tiles of a picture; glyphs are taller
// than they are wide.
RegionKind KindOfPicture(std::span<const uint8_t> bytes, int32_t layout, int32_t width);

// Whether a grown picture's bytes look drawn rather than computed: neighbouring pixels mostly
// agree, few set pixels stand alone, more than a handful of byte values occur, and where a row
// changes it changes in runs, not in every byte that holds a number, or seldom at all (the edges
// of solid areas, whole bytes that flip, say nothing of that); packed cells' rows run on across
// their bytes. Glyphs stacked down a column `width` bytes wide touch aslant and across bands.
ByteLook MeasureLook(std::span<const uint8_t> bytes);

// Whether bytes of that look look drawn read at `width`.
Check LooksDrawn(const ByteLook& look, std::span<const uint8_t> bytes, int32_t width);

// Whether the bytes look drawn at some width.
Check MayLookDrawn(const ByteLook& look);

// The same in the packed layout.
Check PackedLooksDrawn(std::span<const uint8_t> bytes, size_t address, int32_t width);

// The share of the bytes other than 0x00 and 0xFF in the quarter of the places of a 4- or 8-byte
// word that holds most of them: the fields of records of numbers keep to a few places, a
// drawing's edges fall anywhere. Below the limit when too few bytes say nothing.
double PlacedMixedShare(std::span<const uint8_t> bytes);

// The share of the bytes neither 0x00 nor 0xFF that equal the byte a band of `width` cells up.
double RepeatedBandBytes(std::span<const uint8_t> bytes, int32_t width);

// Whether a small byte picture, whose few seams say little, looks drawn on its own bytes too:
// its bands do not repeat the one above, and its bytes other than 0x00 and 0xFF change down their
// column as edges do, not as random fields.
Check FewBandsLookDrawn(std::span<const uint8_t> bytes, int32_t width);
