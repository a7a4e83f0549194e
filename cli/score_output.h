#pragma once

#include <cmath>

// Scores are written with two decimals, in text and in JSON alike.
inline double RoundScore(double score)
{
    return std::round(score * 100) / 100;
}
