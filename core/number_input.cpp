/*
 * Reads a number from the start of a text: ScanNumber passes over blanks, a sign and, in base 16,
 * a 0x prefix, then gathers digits until DigitValue refuses a character.
 */
#include "number_input.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c, uint32_t base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value >= 0 && static_cast<uint32_t>(value) < base ? value : -1;
}

std::optional<int32_t> ScanNumber(const char* text, uint32_t base)
{
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Without this skip "0x1F" would end at the x and give 0; "0x" alone has no digit left and
    // gives nothing.
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    uint32_t value = 0;
    bool anyDigit = false;
    for (int digit; (digit = DigitValue(*p, base)) >= 0; ++p) {
        // Unsigned arithmetic wraps, so hexadecimal 100000005 gives 5.
        value = value * base + static_cast<uint32_t>(digit);
        anyDigit = true;
    }
    if (!anyDigit)
        return std::nullopt;
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

}

std::optional<int32_t> ScanHexNumber(const char* text)
{
    return ScanNumber(text, 16);
}

std::optional<int32_t> ScanDecimalNumber(const char* text)
{
    return ScanNumber(text, 10);
}
