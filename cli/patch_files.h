#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Bytes [offset, offset + length) of a copy that differ from the dump.
struct ChangedRange {
    int64_t offset;
    int64_t length;
};

// The runs of bytes that differ between two spans of a dump starting at offset.
std::vector<ChangedRange> ChangedRanges(std::span<const uint8_t> before, std::span<const uint8_t> after,
                                        int64_t offset);

// IPS addresses 24 bits of offset.
constexpr int64_t IPS_ADDRESS_LIMIT = int64_t{1} << 24;

// An IPS patch that writes the changed ranges of copy; none of its records starts at the offset
// that reads as its end marker. The ranges must end within IPS_ADDRESS_LIMIT.
std::string IpsPatch(const std::vector<ChangedRange>& ranges, std::span<const uint8_t> copy);

// Intel HEX of the changed ranges of copy, the dump's first byte at flash address base, with
// extended linear address records where the upper 16 bits change. The addresses must fit in 32
// bits.
std::string IntelHex(const std::vector<ChangedRange>& ranges, std::span<const uint8_t> copy, uint32_t base);
