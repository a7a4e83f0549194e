#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The largest row width worth suggesting: one column filling the page.
constexpr int32_t MAX_SUGGESTED_WIDTH = 616;

// Per viewer width (index = width, in the layout's own units, 0 unused), how well the bytes
// read as a picture at that width: each band continues the band above it. The widths end at the
// widest whose two bands the bytes hold; those below firstWidth (1 to 64) are not weighed and
// score 0.
std::vector<double> PictureScores(std::span<const uint8_t> bytes, int32_t layout, int32_t firstWidth = 1);
// The same into `scores`, whose room a caller reading window after window keeps.
void PictureScores(std::span<const uint8_t> bytes, int32_t layout, int32_t firstWidth, std::vector<double>& scores);

// The picture scores from rows two apart across each seam (see ByteTwoRowContinuity), at the
// same widths.
std::vector<double> TwoRowScores(std::span<const uint8_t> bytes, int32_t layout);

// Gives the best of the picture scores to the neighbouring width whose seams between bands
// slant as the rows inside a band do (see MatchSeamSlants).
void AlignToSlants(std::span<const uint8_t> bytes, int32_t layout, std::vector<double>& scores);

// Per viewer width, how well the bytes read as glyphs of that pitch stored one after another:
// the columns repeat at the pitch and at its multiples, not in between.
std::vector<double> GlyphPitchScores(std::span<const uint8_t> bytes, int32_t layout);

// The index of the largest score from `first` on (0 when there is none).
int32_t BestWidth(const std::vector<double>& scores, int32_t first = 1);
