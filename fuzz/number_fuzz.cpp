// Checks the Go to and Width conversions against their rules: the written form of any 32-bit
// value converts back to it, blanks before it and junk after it change nothing, and text with
// no digit converts to nothing. The raw input is converted too, for the sanitizers.

#include "fuzz_input.h"
#include "number_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace {

using Scan = std::optional<int32_t> (*)(const char*);

constexpr char BLANKS[] = " \t\n\v\f\r";
constexpr size_t BLANK_COUNT = sizeof BLANKS - 1;

void Expect(Scan scan, const std::string& text, std::optional<int32_t> expected)
{
    if (scan(text.c_str()) != expected)
        Fail();
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string Blanks(uint8_t choice)
{
    std::string blanks;
    for (unsigned i = 0; i < choice % 4u; ++i)
        blanks += BLANKS[(choice >> (2 + i)) % BLANK_COUNT];
    return blanks;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint32_t value = input.Take(4);
    const uint8_t form = static_cast<uint8_t>(input.Take(1));
    const std::string blanks = Blanks(static_cast<uint8_t>(input.Take(1)));
    std::string junk(reinterpret_cast<const char*>(input.Rest()), input.RestSize());
    junk = junk.substr(0, junk.find('\0'));
    // Junk must end the number where it starts: no digit, no x that would turn a lone 0 into a
    // prefix, and no blank or sign that could still come before a number.
    if (!junk.empty() && (IsHexDigit(junk[0]) || std::string("xX+-").find(junk[0]) != std::string::npos ||
                          std::string(BLANKS).find(junk[0]) != std::string::npos))
        junk[0] = 'g';

    char hex[16];
    std::snprintf(hex, sizeof hex, (form & 1) ? "%x" : "%X", static_cast<unsigned>(value));
    const std::string prefix = (form & 2) ? ((form & 4) ? "0X" : "0x") : "";
    const int32_t pattern = static_cast<int32_t>(value);
    const int32_t negated = static_cast<int32_t>(0u - value);
    Expect(ScanHexNumber, blanks + prefix + hex + junk, pattern);
    Expect(ScanHexNumber, blanks + "+" + prefix + hex + junk, pattern);
    Expect(ScanHexNumber, blanks + "-" + prefix + hex + junk, negated);

    char decimal[16];
    std::snprintf(decimal, sizeof decimal, "%d", static_cast<int>(pattern));
    Expect(ScanDecimalNumber, blanks + decimal + junk, pattern);

    // Only blanks, a sign and a prefix before the junk: no digit was taken.
    const std::string sign = (form & 8) ? "-" : (form & 16) ? "+" : "";
    Expect(ScanHexNumber, blanks + sign + prefix + junk, std::nullopt);
    Expect(ScanDecimalNumber, blanks + sign + junk, std::nullopt);
    // A prefix means nothing to the decimal conversion: its 0 is the only digit.
    Expect(ScanDecimalNumber, blanks + "0x" + hex + junk, 0);

    const std::string raw(reinterpret_cast<const char*>(data), size);
    ScanHexNumber(raw.c_str());
    ScanDecimalNumber(raw.c_str());
    return 0;
}
