#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The set bits of every byte (the ink of a column of eight pixels), correlated with those of the
// byte `lag` bytes on, for every lag from 0 to `maxLag`: Pearson's r in [-1, 1], 0 where either
// side is of one ink throughout or fewer than `minPairs` pairs remain. A drawing read at its width
// has the ink of each column close to that of the column under it, one band on.
std::vector<double> InkCorrelations(std::span<const uint8_t> bytes, size_t maxLag, size_t minPairs);

// The same at one lag.
double InkCorrelation(std::span<const uint8_t> bytes, size_t lag, size_t minPairs);
