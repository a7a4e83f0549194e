/*
 * Sums the inks and their squares once, so that each lag needs a pass only for its products.
 */
#include "ink_correlations.h"

#include <bit>
#include <cmath>

InkCorrelations::InkCorrelations(std::span<const uint8_t> bytes, size_t minPairs)
    : ink_(bytes.size()), sum_(bytes.size() + 1), squares_(bytes.size() + 1), minPairs_(minPairs)
{
    // Entry 0 stays 0, so a range's sum is the difference of two entries. A byte adds at most 64
    // to the squares, which fit 32 bits below 2^25 bytes.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int16_t ink = static_cast<int16_t>(std::popcount(bytes[i]));
        ink_[i] = ink;
        sum_[i + 1] = sum_[i] + ink;
        squares_[i + 1] = squares_[i] + ink * ink;
    }
}

double InkCorrelations::At(size_t lag) const
{
    const size_t size = ink_.size();
    // Tested first, as the unsigned size - lag would wrap.
    if (lag >= size || size - lag < minPairs_)
        return 0;
    const size_t pairs = size - lag;
    // Products of inks up to 8 summed in 32 bits: pairs of 16-bit lanes multiply and add at once.
    int32_t products = 0;
    const int16_t* const ink = ink_.data();
    for (size_t i = 0; i < pairs; ++i)
        products += ink[i] * ink[i + lag];
    const double n = static_cast<double>(pairs);
    const double first = sum_[pairs];
    const double second = sum_[size] - sum_[lag];
    // Inks 0, 8, 0, 8 at lag 2: both spreads are 64 - 8 * 8 / 2 = 32, the products 64, so r = (64
    // - 32) / 32 = 1.
    const double firstSpread = squares_[pairs] - first * first / n;
    const double secondSpread = squares_[size] - squares_[lag] - second * second / n;
    if (firstSpread <= 0 || secondSpread <= 0)
        return 0;
    return (products - first * second / n) / std::sqrt(firstSpread * secondSpread);
}

std::vector<double> InkCorrelations::UpTo(size_t maxLag) const
{
    std::vector<double> correlations(maxLag + 1);
    // Lags past the end give 0.
    for (size_t lag = 0; lag <= maxLag; ++lag)
        correlations[lag] = At(lag);
    return correlations;
}
