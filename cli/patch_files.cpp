/*
 * Finds where two versions of a dump differ and writes the differences as patch files.
 * ChangedRanges gathers differing bytes into runs, which IpsPatch and IntelHex cut into records
 * their formats can hold. A range's offset indexes copy directly, so copy must begin at the dump's
 * first byte, and keeping addresses within the format's limit is up to the caller.
 */
#include "patch_files.h"

#include <algorithm>
#include <cstdio>

namespace {

// The bytes "EOF": a record at this offset would read as the patch's end.
constexpr int64_t IPS_END_OFFSET = 0x454F46;
// A record's length field is two bytes wide.
constexpr int64_t IPS_MAX_RECORD = 0xFFFF;
constexpr int64_t HEX_RECORD_BYTES = 16;
constexpr int64_t HEX_SEGMENT = 0x10000;

void AppendBigEndian(std::string& file, int64_t value, int bytes)
{
    // Highest byte first: 0x012345 in three bytes becomes 01 23 45.
    for (int i = bytes - 1; i >= 0; --i)
        file += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::string HexRecord(uint8_t type, uint16_t address, std::span<const uint8_t> data)
{
    std::string record = ":";
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    char text[16];
    std::snprintf(text, sizeof text, "%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
    record += text;
    for (const uint8_t byte : data) {
        std::snprintf(text, sizeof text, "%02X", byte);
        record += text;
        sum += byte;
    }
    // The checksum brings the sum of all the record's bytes to 0 modulo 256. Type 4 with data 08
    // 00 sums to 2 + 4 + 8 = 0x0E, which gives F2. The outer mask turns 0x100 into 00 when the
    // sum's low byte is 0.
    std::snprintf(text, sizeof text, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return record + text;
}

}

std::vector<ChangedRange> ChangedRanges(std::span<const uint8_t> before, std::span<const uint8_t> after,
                                        int64_t offset)
{
    std::vector<ChangedRange> ranges;
    // The loop is bounded by before alone, so after must be at least as long.
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i])
            continue;
        const int64_t at = offset + static_cast<int64_t>(i);
        // A byte right behind the last run extends it. With offset 100, differences at indices 2,
        // 3 and 5 give the ranges {102, 2} and {105, 1}.
        if (!ranges.empty() && ranges.back().offset + ranges.back().length == at)
            ++ranges.back().length;
        else
            ranges.push_back({at, 1});
    }
    return ranges;
}

std::string IpsPatch(const std::vector<ChangedRange>& ranges, std::span<const uint8_t> copy)
{
    std::string patch = "PATCH";
    for (const ChangedRange& range : ranges) {
        int64_t at = range.offset;
        const int64_t end = range.offset + range.length;
        // The end marker test is made for each record, since a split of a long range can land
        // there too. The length is taken after the step back, so a one-byte range at 0x454F46
        // becomes two bytes from 0x454F45 and still reaches its end.
        while (at < end) {
            // One byte earlier, rewritten with the value it has.
            if (at == IPS_END_OFFSET)
                --at;
            const int64_t length = std::min(end - at, IPS_MAX_RECORD);
            AppendBigEndian(patch, at, 3);
            AppendBigEndian(patch, length, 2);
            patch.append(reinterpret_cast<const char*>(copy.data() + at), static_cast<size_t>(length));
            at += length;
        }
    }
    return patch + "EOF";
}

std::string IntelHex(const std::vector<ChangedRange>& ranges, std::span<const uint8_t> copy, uint32_t base)
{
    std::string hex;
    // No address has segment -1, so the first data record always follows an address record, even
    // in segment 0.
    int64_t segment = -1;
    for (const ChangedRange& range : ranges)
        for (int64_t at = range.offset; at < range.offset + range.length;) {
            const int64_t address = int64_t{base} + at;
            // A record ends at the range's end, after 16 bytes or at a 64 KiB boundary, whichever
            // comes first, because its own address has only 16 bits. Forty bytes from address
            // 0xFFF8 are cut into 8, 16 and 16, with a new address record after the first 8.
            const int64_t length = std::min({range.offset + range.length - at, HEX_RECORD_BYTES,
                                             HEX_SEGMENT - address % HEX_SEGMENT});
            if (address / HEX_SEGMENT != segment) {
                segment = address / HEX_SEGMENT;
                const uint8_t upper[2] = {static_cast<uint8_t>(segment >> 8), static_cast<uint8_t>(segment)};
                hex += HexRecord(4, 0, upper);
            }
            hex += HexRecord(0, static_cast<uint16_t>(address % HEX_SEGMENT),
                             copy.subspan(static_cast<size_t>(at), static_cast<size_t>(length)));
            at += length;
        }
    // Without ranges the result is the end record alone.
    return hex + HexRecord(1, 0, {});
}
