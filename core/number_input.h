#pragma once

#include <cstdint>
#include <optional>

// The Go to and Width boxes' conversions: optional white space and sign, then
// digits until the first non-digit, kept to the low 32 bits. Empty when no
// digit was taken.
std::optional<int32_t> ScanHexNumber(const char* text);
std::optional<int32_t> ScanDecimalNumber(const char* text);
