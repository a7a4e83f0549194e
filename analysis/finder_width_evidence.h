#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How far a picture's width stands out of the widths around it, and the limits it must reach.

// Cells either side of a width whose scores its long edges and plain areas carry on to.
int32_t ReachOf(int32_t width);

// The widest rows at which `bytes` bytes hold MIN_AWAY_SEAMS seams, for a picture of a few bands
// at `width`; any width when they hold no more bands than that at `width` itself.
int32_t WidestWithAwaySeams(size_t bytes, int32_t width);

double MinPictureScore(int32_t layout);

// A picture continues its bands at one width only; plain data with records of some length
// continues at every multiple of it. So the evidence is how far the best width stands out from
// the best one not next to it, nor next to its double or its half, where the long straight
// edges of a drawing carry on too; among the widths from `narrowest` to `widest`. `reach` counts
// cells.
int32_t WidthAwayFrom(const std::vector<double>& scores, int32_t width, int32_t layout, int32_t reachCells,
                      int32_t narrowest, int32_t widest);

// A packed width twice one that reads nearly as well gives way to it, as at the double each band
// meets the band two below; other layouts and widths stay.
int32_t HalfWidthIfAsGood(const std::vector<double>& scores, int32_t layout, int32_t width);

// The score of that width; none when no width is away from it.
double BestAwayFrom(const std::vector<double>& scores, int32_t width, int32_t layout, int32_t reachCells,
                    int32_t narrowest, int32_t widest);
