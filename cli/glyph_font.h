#pragma once

#include "region_finder.h"
#include "region_picture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct GlyphSize {
    int32_t width;
    int32_t height;
};

// How a glyph taller than its layout's cell keeps its bytes: band after band as the viewer reads
// it upright, or the cells of each column together, top to bottom.
enum class GlyphOrder { Bands, Columns };

// A font stored glyph after glyph in a layout, from a first code on.
struct FontSource {
    int64_t offset;
    int64_t length;
    int32_t layout;
    GlyphSize size;
    GlyphOrder order = GlyphOrder::Bands;
    bool invert = false;
};

struct Font {
    GlyphSize size;
    int32_t firstCode;
    std::vector<RegionPicture> glyphs;
};

// "WxH", each 1 to 256.
std::optional<GlyphSize> ParseGlyphSize(const std::string& text);

// The bytes one glyph of this size takes in the layout.
int64_t GlyphBytes(int32_t layout, GlyphSize size);

// The glyph size of a font as find reports it: 16 glyphs a row, each a cell high; or, narrower
// than a stacked glyph can be wide, glyphs two bands high stacked down one column.
GlyphSize FoundGlyphSize(const FoundRegion& region);

// The whole glyphs of a font that find reports, sized as FoundGlyphSize gives, from its offset
// on; but glyphs stacked down one column are taken as high as the bands, 2 to 4, and from the
// byte of the first band, at which some pixel rows are blank in nearly every glyph most often.
FontSource FoundFontOf(std::span<const uint8_t> dump, const FoundRegion& region);

// The glyphs, each size.width x size.height, set where they have ink. The region must hold whole
// glyphs and lie inside the dump.
Font CutGlyphs(std::span<const uint8_t> dump, const FontSource& source, int32_t firstCode);
