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
// How many times the spread of the rows' blank shares at fewer bands a reading of more must reach.
constexpr double MIN_SPREAD_GAIN = 1.15;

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

// Which pixel rows of a picture are blank.
std::vector<bool> BlankRows(const RegionPicture& picture)
{
    std::vector<bool> blank(static_cast<size_t>(picture.height), true);
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width && blank[static_cast<size_t>(y)]; ++x)
            blank[static_cast<size_t>(y)] = !picture.At(x, y);
    return blank;
}

// How much the share of glyphs of this height that leave a row blank differs from row to row,
// less what the shares of so many glyphs differ by chance. At the glyphs' height the rows of
// their margins are blank in nearly every glyph and the others seldom; at another, the rows of
// different glyphs mix and the shares even out.
double BlankRowSpread(const std::vector<bool>& blank, int32_t height)
{
    const int64_t glyphs = static_cast<int64_t>(blank.size()) / height;
    std::vector<double> shares(static_cast<size_t>(height));
    double mean = 0;
    for (int32_t row = 0; row < height; ++row) {
        int64_t blankIn = 0;
        for (int64_t glyph = 0; glyph < glyphs; ++glyph)
            blankIn += blank[static_cast<size_t>(glyph * height + row)] ? 1 : 0;
        shares[static_cast<size_t>(row)] = static_cast<double>(blankIn) / static_cast<double>(glyphs);
        mean += shares[static_cast<size_t>(row)] / height;
    }
    double spread = 0;
    for (const double share : shares)
        spread += ((share - mean) * (share - mean) - share * (1 - share) / static_cast<double>(glyphs - 1)) / height;
    return spread;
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

FontSource FoundFontOf(std::span<const uint8_t> dump, const FoundRegion& region)
{
    FontSource font{region.offset, region.length, region.layout, FoundGlyphSize(region)};
    const int32_t cellHeight = FindCellLayout(region.layout)->cellHeight;
    double best = 0;
    // A band's bytes read from the wrong one on mix two bands, which hides the blank rows.
    const int64_t bandBytes = RowBytes(*FindCellLayout(region.layout), region.width);
    for (int64_t shift = 0; font.size.height > cellHeight && shift < bandBytes; ++shift) {
        const std::vector<bool> blank =
            BlankRows(DrawRegion(dump, {region.offset + shift, region.length - shift, region.width, region.layout}));
        double shiftBest = 0;
        int32_t shiftHeight = font.size.height;
        for (int32_t bands = STACKED_GLYPH_BANDS; bands <= MAX_STACKED_GLYPH_BANDS; ++bands) {
            const int32_t height = bands * cellHeight;
            if (static_cast<int64_t>(blank.size()) / height < MIN_GLYPHS_TO_MEASURE)
                break;
            // Glyphs of two bands read at four spread their rows as much, and a little more by
            // chance: a reading of more bands must do clearly better.
            if (const double spread = BlankRowSpread(blank, height); spread > shiftBest * MIN_SPREAD_GAIN && spread > 0) {
                shiftBest = spread;
                shiftHeight = height;
            }
        }
        if (shiftBest > best) {
            best = shiftBest;
            font.offset = region.offset + shift;
            font.length = region.length - shift;
            font.size.height = shiftHeight;
        }
    }
    const int64_t glyphBytes = GlyphBytes(font.layout, font.size);
    font.length = font.length / glyphBytes * glyphBytes;
    return font;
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
