#include "ink_correlations.h"

#include <bit>
#include <cmath>

namespace {

struct Inks {
    std::vector<int32_t> ink;
    // Sums of the ink and of its square over the first i bytes.
    std::vector<int64_t> sum;
    std::vector<int64_t> squares;
};

Inks MeasureInks(std::span<const uint8_t> bytes)
{
    Inks inks;
    inks.ink.resize(bytes.size());
    inks.sum.resize(bytes.size() + 1);
    inks.squares.resize(bytes.size() + 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int32_t ink = std::popcount(bytes[i]);
        inks.ink[i] = ink;
        inks.sum[i + 1] = inks.sum[i] + ink;
        inks.squares[i + 1] = inks.squares[i] + ink * ink;
    }
    return inks;
}

double Correlation(const Inks& inks, size_t lag, size_t minPairs)
{
    const size_t size = inks.ink.size();
    if (lag >= size || size - lag < minPairs)
        return 0;
    const size_t pairs = size - lag;
    int64_t products = 0;
    const int32_t* const ink = inks.ink.data();
    for (size_t i = 0; i < pairs; ++i)
        products += ink[i] * ink[i + lag];
    const double n = static_cast<double>(pairs);
    const double first = static_cast<double>(inks.sum[pairs]);
    const double second = static_cast<double>(inks.sum[size] - inks.sum[lag]);
    const double firstSpread = static_cast<double>(inks.squares[pairs]) - first * first / n;
    const double secondSpread = static_cast<double>(inks.squares[size] - inks.squares[lag]) - second * second / n;
    if (firstSpread <= 0 || secondSpread <= 0)
        return 0;
    return (static_cast<double>(products) - first * second / n) / std::sqrt(firstSpread * secondSpread);
}

}

std::vector<double> InkCorrelations(std::span<const uint8_t> bytes, size_t maxLag, size_t minPairs)
{
    const Inks inks = MeasureInks(bytes);
    std::vector<double> correlations(maxLag + 1);
    for (size_t lag = 0; lag <= maxLag; ++lag)
        correlations[lag] = Correlation(inks, lag, minPairs);
    return correlations;
}

double InkCorrelation(std::span<const uint8_t> bytes, size_t lag, size_t minPairs)
{
    return Correlation(MeasureInks(bytes), lag, minPairs);
}
