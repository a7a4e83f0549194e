/*
 * Builds spans of fill bytes, text, machine code and noise, and checks the look that LookOfSpan
 * gives each. The helpers make the bytes, the table pairs them with the look expected, and one
 * parameterized test runs over the table.
 */
#include "dump_fixture.h"
#include "machine_code.h"
#include "span_look.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<uint8_t> Repeated(size_t count, uint8_t value)
{
    return std::vector<uint8_t>(count, value);
}

std::vector<uint8_t> Text(size_t count)
{
    const std::string line = "Copyright notice: all rights reserved.\r\n\tversion 2.14 build 7781\n";
    std::vector<uint8_t> bytes;
    while (bytes.size() < count)
        bytes.insert(bytes.end(), line.begin(), line.end());
    // Cuts the last line wherever `count` falls, so the text may end in mid-word.
    bytes.resize(count);
    return bytes;
}

std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> FillAndOnes(size_t count)
{
    std::vector<uint8_t> bytes(count, 0xFF);
    for (size_t i = 0; i < count; i += 3)
        bytes[i] = 0;
    return bytes;
}

struct LookCase {
    const char* name;
    std::vector<uint8_t> bytes;
    SpanLook look;
};

class SpanLooks : public testing::TestWithParam<LookCase> {};

TEST_P(SpanLooks, AreSeenAsAUserWouldNameThem)
{
    // Compared as names so that a failure prints words; the std::string makes it compare
    // characters, not pointers.
    EXPECT_EQ(SpanLookName(LookOfSpan(GetParam().bytes)), std::string(SpanLookName(GetParam().look)));
}

// The joined spans test the vote: zeros win with 512 bytes against 256 of noise, while text and
// code of 256 bytes each tie.
INSTANTIATE_TEST_SUITE_P(LookOfSpan, SpanLooks, testing::Values(
    LookCase{"Zeros", Repeated(4096, 0), SpanLook::Blank},
    LookCase{"ErasedFlash", Repeated(4096, 0xFF), SpanLook::Blank},
    LookCase{"OneFillByte", Repeated(4096, 0x5A), SpanLook::Blank},
    LookCase{"ZerosAndOnes", FillAndOnes(4096), SpanLook::Blank},
    LookCase{"Text", Text(4096), SpanLook::Text},
    LookCase{"MachineCode", MachineCode(4096, 1), SpanLook::Data},
    LookCase{"RandomBytes", RandomBytes(4096, 2), SpanLook::Random},
    LookCase{"ShortTail", RandomBytes(300, 3), SpanLook::Random},
    LookCase{"MostBlocksWin", Joined(RandomBytes(256, 4), Repeated(512, 0)), SpanLook::Blank},
    LookCase{"TieGoesToTheLaterLook", Joined(Text(256), MachineCode(256, 5)), SpanLook::Data}
), [](const testing::TestParamInfo<LookCase>& info) { return info.param.name; });

}
