#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A run of glyphs stored one after another, each `pitch` pixel columns wide with a blank column
// at the same place in every glyph: a font's table, which reads at every multiple of the pitch.
struct GlyphTable {
    size_t begin;    // byte offset of the first glyph
    size_t end;      // byte offset past the last glyph
    int32_t pitch;   // pixel columns per glyph
    int32_t layout;  // LAYOUT_BYTE or LAYOUT_PACKED
    double score;    // in [0, 1]
};

// The widest glyphs of a byte table stored glyph after glyph; wider ones are found only as
// the bands of tall glyphs, stored band after band.
constexpr int32_t MAX_BYTE_GLYPH_PITCH = 8;

// Bytes [begin, end) of those searched.
struct ByteSpan {
    size_t begin;
    size_t end;
};

// The glyph tables in `bytes` (offsets relative to it) that look drawn rather than computed,
// in both layouts, none overlapping, sorted by offset; glyphs wider than MAX_BYTE_GLYPH_PITCH
// only inside `wideSpans`.
std::vector<GlyphTable> FindGlyphTables(std::span<const uint8_t> bytes, std::span<const ByteSpan> wideSpans);

// Room for a span's pixel columns and their counts, which a caller weighing span after span
// keeps: spans run to megabytes.
struct GlyphTableRoom {
    std::vector<uint16_t> columns;
    std::vector<uint32_t> inkedBefore;
    std::vector<uint8_t> blanks;
    // The glyphs' openings of each first column at one pitch.
    std::vector<std::vector<size_t>> openings;
};

// The same in that room.
std::vector<GlyphTable> FindGlyphTables(std::span<const uint8_t> bytes, std::span<const ByteSpan> wideSpans,
                                        GlyphTableRoom& room);
