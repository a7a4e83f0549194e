#pragma once

#include <cstdint>
#include <span>

// What a stretch of a dump looks like at a glance, before any width is tried.
enum class SpanLook : uint8_t { Blank, Text, Data, Random };

// Bytes judged at a time: short enough that a span of a few of them can still mix looks, long
// enough that random bytes tell themselves from code by their spread of values.
constexpr size_t LOOK_BLOCK_BYTES = 256;

// The look most of the span's blocks of LOOK_BLOCK_BYTES have; a tie goes to the later look in
// the order above. Blank is padding: one byte value, or only 0x00 and 0xFF. Text is mostly
// printable characters; Random is compressed or encrypted data; Data is all else, code among it.
SpanLook LookOfSpan(std::span<const uint8_t> bytes);

// "blank or padding", "text", "code and data" or "compressed or random".
const char* SpanLookName(SpanLook look);
