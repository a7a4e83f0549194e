#pragma once

#include <cmath>

// The outcome of one of the finder's rules: the tunable that weighed the bytes, with the figure
// it measured and the limit it holds that figure to, and whether they met it; no rule when none
// was weighed.
// Figures are kept as floats: only the explanation reads them, and every reading and look of a
// search keeps one.
struct Check {
    const char* rule = nullptr;
    float value = 0;
    float limit = 0;
    bool met = false;

    bool Passed() const { return rule == nullptr || met; }
    // Whether the rule weighs a figure: some only say what the bytes are.
    bool Weighed() const { return !std::isnan(value); }
};

// A rule that the figure failed.
inline Check Failed(const char* rule, double value, double limit)
{
    return {rule, static_cast<float>(value), static_cast<float>(limit), false};
}

// A rule that weighs no figure.
inline Check Rejected(const char* rule)
{
    return {rule, std::nanf(""), std::nanf("")};
}

// A rule that the figure fails when it is below the limit, or above it.
inline Check AtLeast(const char* rule, double value, double limit)
{
    return {rule, static_cast<float>(value), static_cast<float>(limit), value >= limit};
}

inline Check AtMost(const char* rule, double value, double limit)
{
    return {rule, static_cast<float>(value), static_cast<float>(limit), value <= limit};
}
