#include "glyph_font.h"

#include "layout.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr int32_t MAX_GLYPH_SIDE = 256;
// As find reports a font: 16 glyphs a row, unless stacked down one column narrower than this.
constexpr int32_t FOUND_GLYPHS_PER_ROW = 16;
constexpr int32_t MAX_STACKED_GLYPH_WIDTH = 24;
constexpr int32_t STACKED_GLYPH_BANDS = 2;
constexpr int32_t MAX_STACKED_GLYPH_BANDS = 4;
// Fewer glyphs tell no height apart.
constexpr int64_t MIN_GLYPHS_TO_MEASURE = 8;
// A row counts as a glyph's blank row when this share of the glyphs leave it blank: a few glyphs
// (box drawings, underscores) reach into every row.
constexpr double BLANK_ROW_GLYPH_SHARE = 0.9;

// The layout's width, in its own units, that holds a glyph's pixels across.
int32_t GlyphWidthUnits(const CellLayout& layout, int32_t pixels)
{
    return (pixels + layout.widthPixels - 1) / layout.widthPixels;
}

int64_t GlyphRows(const CellLayout& layout, int32_t pixels)
{
    return (pixels + layout.cellHeight - 1) / layout.cellHeight;
}

// A glyph's bytes stored column after column, rearranged band after band.
std::vector<uint8_t> ColumnsToBands(std::span<const uint8_t> glyph, const CellLayout& layout, GlyphSize size)
{
    const int64_t cells = CellsPerRow(layout, GlyphWidthUnits(layout, size.width));
    const int64_t rows = GlyphRows(layout, size.height);
    std::vector<uint8_t> bands(glyph.size());
    for (int64_t cell = 0; cell < cells; ++cell)
        for (int64_t row = 0; row < rows; ++row)
            for (int64_t k = 0; k < layout.cellBytes; ++k)
                bands[static_cast<size_t>((row * cells + cell) * layout.cellBytes + k)] =
                    glyph[static_cast<size_t>((cell * rows + row) * layout.cellBytes + k)];
    return bands;
}

}

std::optional<GlyphSize> ParseGlyphSize(const std::string& text)
{
    GlyphSize size{};
    const char* end = text.data() + text.size();
    const auto [x, widthError] = std::from_chars(text.data(), end, size.width);
    if (widthError != std::errc() || x == end || (*x != 'x' && *x != 'X'))
        return std::nullopt;
    const auto [last, heightError] = std::from_chars(x + 1, end, size.height);
    if (heightError != std::errc() || last != end || size.width < 1 || size.height < 1 ||
        size.width > MAX_GLYPH_SIDE || size.height > MAX_GLYPH_SIDE)
        return std::nullopt;
    return size;
}

int64_t GlyphBytes(int32_t layout, GlyphSize size)
{
    const CellLayout& cells = *FindCellLayout(layout);
    return RowBytes(cells, GlyphWidthUnits(cells, size.width)) * GlyphRows(cells, size.height);
}

GlyphSize FoundGlyphSize(const FoundRegion& region)
{
    const CellLayout& layout = *FindCellLayout(region.layout);
    const int64_t pixels = RowPixels(layout, region.width);
    if (pixels < MAX_STACKED_GLYPH_WIDTH)
        return {static_cast<int32_t>(pixels), STACKED_GLYPH_BANDS * layout.cellHeight};
    // Rounded, as a packed table also reads a pixel narrower.
    const int64_t glyphWidth = (pixels + FOUND_GLYPHS_PER_ROW / 2) / FOUND_GLYPHS_PER_ROW;
    return {static_cast<int32_t>(std::min<int64_t>(glyphWidth, MAX_GLYPH_SIDE)), layout.cellHeight};
}

GlyphSize FoundGlyphSizeOf(std::span<const uint8_t> dump, const FoundRegion& region)
{
    GlyphSize size = FoundGlyphSize(region);
    const int32_t cellHeight = FindCellLayout(region.layout)->cellHeight;
    if (size.height == cellHeight)
        return size;
    const RegionPicture column = DrawRegion(dump, {region.offset, region.length, region.width, region.layout});
    std::vector<bool> blank(static_cast<size_t>(column.height), true);
    for (int32_t y = 0; y < column.height; ++y)
        for (int32_t x = 0; x < column.width && blank[static_cast<size_t>(y)]; ++x)
            blank[static_cast<size_t>(y)] = !column.At(x, y);
    double best = 0;
    for (int32_t bands = STACKED_GLYPH_BANDS; bands <= MAX_STACKED_GLYPH_BANDS; ++bands) {
        const int32_t height = bands * cellHeight;
        const int64_t glyphs = column.height / height;
        if (glyphs < MIN_GLYPHS_TO_MEASURE)
            break;
        int32_t blankRows = 0;
        for (int32_t row = 0; row < height; ++row) {
            int64_t blankIn = 0;
            for (int64_t glyph = 0; glyph < glyphs; ++glyph)
                blankIn += blank[static_cast<size_t>(glyph * height + row)] ? 1 : 0;
            blankRows += blankIn >= BLANK_ROW_GLYPH_SHARE * static_cast<double>(glyphs) ? 1 : 0;
        }
        // The fewest bands win a tie: glyphs of two bands repeat their blank rows at four.
        if (const double share = static_cast<double>(blankRows) / height; share > best) {
            best = share;
            size.height = height;
        }
    }
    return size;
}

Font CutGlyphs(std::span<const uint8_t> dump, const FontSource& source, int32_t firstCode)
{
    const CellLayout& layout = *FindCellLayout(source.layout);
    const int64_t glyphBytes = GlyphBytes(source.layout, source.size);
    Font font{source.size, firstCode, {}};
    for (int64_t at = source.offset; at + glyphBytes <= source.offset + source.length; at += glyphBytes) {
        std::span<const uint8_t> bytes = dump.subspan(static_cast<size_t>(at), static_cast<size_t>(glyphBytes));
        std::vector<uint8_t> bands;
        if (source.order == GlyphOrder::Columns) {
            bands = ColumnsToBands(bytes, layout, source.size);
            bytes = bands;
        }
        const RegionPicture drawn =
            DrawRegion(bytes, {0, glyphBytes, GlyphWidthUnits(layout, source.size.width), source.layout});
        RegionPicture glyph{source.size.width, source.size.height, {}};
        glyph.ink.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height));
        for (int32_t y = 0; y < glyph.height; ++y)
            for (int32_t x = 0; x < glyph.width; ++x)
                glyph.ink[static_cast<size_t>(y) * static_cast<size_t>(glyph.width) + static_cast<size_t>(x)] =
                    drawn.At(x, y) != source.invert ? 1 : 0;
        font.glyphs.push_back(std::move(glyph));
    }
    return font;
}
