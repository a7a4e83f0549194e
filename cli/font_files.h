#pragma once

#include "glyph_font.h"
#include "png_writer.h"

#include <string>
#include <string_view>

// BDF 2.1 with the properties strict readers require; each glyph is a full cell, its baseline at
// the bottom. family names the font.
std::string BdfFile(const Font& font, std::string_view family);

constexpr int32_t MAX_PSF_GLYPH_WIDTH = 32;

// PSF version 2 with a table of the glyphs' codes; glyphs up to MAX_PSF_GLYPH_WIDTH wide.
std::string PsfFile(const Font& font);

// The glyphs 16 a row for looking at, each within a grid line and a blank pixel, black on white.
BitRows GlyphTablePicture(const Font& font);
