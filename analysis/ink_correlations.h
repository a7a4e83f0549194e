#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The set bits of every byte (the ink of a column of eight pixels), correlated with those of the
// byte `lag` bytes on: Pearson's r in [-1, 1], 0 where either side is of one ink throughout or
// fewer than `minPairs` pairs remain. A drawing read at its width has the ink of each column close
// to that of the column under it, one band on.
class InkCorrelations {
public:
    InkCorrelations(std::span<const uint8_t> bytes, size_t minPairs);

    double At(size_t lag) const;

    // At every lag from 0 to `maxLag`.
    std::vector<double> UpTo(size_t maxLag) const;

private:
    std::vector<int16_t> ink_;
    // Sums of the ink and of its square over the first i bytes.
    std::vector<int32_t> sum_;
    std::vector<int32_t> squares_;
    size_t minPairs_;
};
