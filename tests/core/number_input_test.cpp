/*
 * Pins down how ScanHexNumber and ScanDecimalNumber read typed text. Both skip leading blanks,
 * take one sign, stop at the first character that is no digit, and return no value if no digit was
 * read.
 */
#include "number_input.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct ScanCase {
    const char* text;
    std::optional<int32_t> value;
};

TEST(ScanHexNumber, FollowsTheOffsetBoxRules)
{
    // One prefix is taken, after the sign: "0x0x1" reads 0 and stops at the second x, while "0x"
    // alone has no digit. Nine digits keep their low 32 bits.
    const ScanCase cases[] = {
        {"1A2b", 0x1A2B},
        {"0x100", 0x100},
        {"0X1f", 0x1F},
        {"  ff  ", 0xFF},
        {"\t\n7", 7},
        {"12G4", 0x12},
        {"xyz", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"FFFFFFFF", -1},
        {"80000000", static_cast<int32_t>(0x80000000u)},
        {"123456789", 0x23456789},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"0xZ", std::nullopt},
        {"0Z", 0},
        {"0", 0},
        {"-10", -16},
        {"-0x10", -16},
        {"+7f", 0x7F},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"0x0x1", 0},
    };
    for (const ScanCase& c : cases)
        EXPECT_EQ(ScanHexNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ScanDecimalNumber, FollowsTheWidthBoxRules)
{
    // There is no prefix here, so "0x10" is 0. 4294967297 is 2^32 + 1 and wraps to 1.
    const ScanCase cases[] = {
        {"128", 128},
        {"0", 0},
        {"-3", -3},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"12px", 12},
        {" +5", 5},
        {"-", std::nullopt},
        {"0x10", 0},
        {"ff", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", static_cast<int32_t>(0x80000000u)},
        {"4294967297", 1},
        {"99999999999", static_cast<int32_t>(99999999999ULL & 0xFFFFFFFFu)},
    };
    for (const ScanCase& c : cases)
        EXPECT_EQ(ScanDecimalNumber(c.text), c.value) << '"' << c.text << '"';
}

}
