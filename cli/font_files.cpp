/*
 * Turns a font's glyphs into the contents of a BDF file, a PSF version 2 file or a black-on-white
 * picture of them all. Each function reads the pixels through the glyph's At and packs them eight
 * to a byte, leftmost pixel in the highest bit. Glyph i stands for the code firstCode + i in both
 * font formats. The code relies on each glyph having the font's own size, since headers and grid
 * are computed from font.size.
 */
#include "font_files.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t TABLE_GLYPHS_PER_ROW = 16;
// A grid line and a blank pixel on each side of a glyph.
constexpr int32_t TABLE_MARGIN = 2;
constexpr uint32_t PSF2_HAS_UNICODE_TABLE = 1;

// One pixel row as BDF hex digits, padded on the right with zero bits to a whole byte. A glyph 10
// wide with pixels 0 and 9 set gives 80 and 40, so "8040".
std::string HexRow(const RegionPicture& glyph, int32_t y)
{
    std::string row;
    for (int32_t x0 = 0; x0 < glyph.width; x0 += 8) {
        unsigned byte = 0;
        for (int32_t x = x0; x < x0 + 8 && x < glyph.width; ++x)
            if (glyph.At(x, y))
                byte |= 0x80u >> (x - x0);
        char text[4];
        std::snprintf(text, sizeof text, "%02X", byte);
        row += text;
    }
    return row;
}

// Lowest byte first, as PSF requires on any machine: 32 becomes 20 00 00 00 in hex.
void AppendWord(std::string& file, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        file += static_cast<char>(word >> (8 * i) & 0xFF);
}

// The lead byte tells how many bytes follow, and each following byte carries six bits. Code 0xE9
// becomes C3 A9 and 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& file, uint32_t code)
{
    if (code < 0x80) {
        file += static_cast<char>(code);
    } else if (code < 0x800) {
        file += static_cast<char>(0xC0 | code >> 6);
        file += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        file += static_cast<char>(0xE0 | code >> 12);
        file += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        file += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        file += static_cast<char>(0xF0 | code >> 18);
        file += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        file += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        file += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}

std::string BdfFile(const Font& font, std::string_view family)
{
    const int32_t w = font.size.width, h = font.size.height;
    const std::string width = std::to_string(w), height = std::to_string(h);
    const std::string box = width + " " + height + " 0 0";
    std::string file = "STARTFONT 2.1\n";
    // At 72 dots per inch a pixel is a point, so the height serves as pixel size and, times ten,
    // as the size in tenths of a point. The average width is in tenths of a pixel.
    file += "FONT -Quarrow-" + std::string(family) + "-Medium-R-Normal--" + height + "-" + std::to_string(h * 10) +
            "-72-72-C-" + std::to_string(w * 10) + "-ISO10646-1\n";
    file += "SIZE " + height + " 72 72\n";
    file += "FONTBOUNDINGBOX " + box + "\n";
    // The number must match the property lines up to ENDPROPERTIES; change it when adding or
    // removing one.
    file += "STARTPROPERTIES 8\n";
    file += "FOUNDRY \"Quarrow\"\n";
    file += "FAMILY_NAME \"" + std::string(family) + "\"\n";
    file += "PIXEL_SIZE " + height + "\n";
    file += "SPACING \"C\"\n";
    file += "AVERAGE_WIDTH " + std::to_string(w * 10) + "\n";
    file += "FONT_ASCENT " + height + "\n";
    file += "FONT_DESCENT 0\n";
    file += "DEFAULT_CHAR " + std::to_string(font.firstCode) + "\n";
    file += "ENDPROPERTIES\n";
    file += "CHARS " + std::to_string(font.glyphs.size()) + "\n";
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const std::string code = std::to_string(font.firstCode + static_cast<int64_t>(i));
        file += "STARTCHAR char" + code + "\nENCODING " + code + "\n";
        // SWIDTH is the advance in thousandths of the font's size: an 8x16 glyph gives 8 * 1000 /
        // 16 = 500. The height must not be zero.
        file += "SWIDTH " + std::to_string(w * 1000 / h) + " 0\nDWIDTH " + width + " 0\nBBX " + box + "\nBITMAP\n";
        for (int32_t y = 0; y < h; ++y)
            file += HexRow(font.glyphs[i], y) + "\n";
        file += "ENDCHAR\n";
    }
    return file + "ENDFONT\n";
}

std::string PsfFile(const Font& font)
{
    const uint32_t rowBytes = (static_cast<uint32_t>(font.size.width) + 7) / 8;
    // Four magic bytes and seven words make the 32 bytes that the second word gives as the header
    // size. The words hold zero bytes, so the result must be written by its size, not as a C
    // string.
    std::string file = "\x72\xb5\x4a\x86";
    AppendWord(file, 0);
    AppendWord(file, 32);
    AppendWord(file, PSF2_HAS_UNICODE_TABLE);
    AppendWord(file, static_cast<uint32_t>(font.glyphs.size()));
    // Bytes per glyph: rows are padded to whole bytes, so 10x20 takes 2 * 20 = 40.
    AppendWord(file, rowBytes * static_cast<uint32_t>(font.size.height));
    AppendWord(file, static_cast<uint32_t>(font.size.height));
    AppendWord(file, static_cast<uint32_t>(font.size.width));
    for (const RegionPicture& glyph : font.glyphs)
        for (int32_t y = 0; y < glyph.height; ++y)
            for (uint32_t i = 0; i < rowBytes; ++i) {
                unsigned byte = 0;
                for (int32_t bit = 0; bit < 8 && static_cast<int32_t>(i * 8) + bit < glyph.width; ++bit)
                    if (glyph.At(static_cast<int32_t>(i * 8) + bit, y))
                        byte |= 0x80u >> bit;
                file += static_cast<char>(byte);
            }
    // The table follows the bitmaps in glyph order. 0xFF ends each entry and cannot be mistaken
    // for text, as UTF-8 has no such byte.
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        AppendUtf8(file, static_cast<uint32_t>(font.firstCode) + static_cast<uint32_t>(i));
        file += '\xFF';
    }
    return file;
}

BitRows GlyphTablePicture(const Font& font)
{
    const int32_t count = static_cast<int32_t>(font.glyphs.size());
    const int32_t columns = std::min(count, TABLE_GLYPHS_PER_ROW);
    const int32_t rows = (count + TABLE_GLYPHS_PER_ROW - 1) / TABLE_GLYPHS_PER_ROW;
    // The pitch spans a grid line, a blank pixel, the glyph and another blank. For a width of 8 it
    // is 11: line at 0, glyph at 2 to 9, next line at 11.
    const int32_t pitchX = font.size.width + TABLE_MARGIN + 1, pitchY = font.size.height + TABLE_MARGIN + 1;
    BitRows table;
    table.width = columns * pitchX + 1;
    table.height = rows * pitchY + 1;
    table.bits.assign(table.RowBytes() * static_cast<size_t>(table.height), 0xFF);
    // The table starts all white, so drawing clears bits. Coordinates are not checked and must lie
    // inside the table.
    const auto setBlack = [&table](int32_t x, int32_t y) {
        table.bits[table.RowBytes() * static_cast<size_t>(y) + static_cast<size_t>(x / 8)] &=
            static_cast<uint8_t>(~(0x80u >> (x % 8)));
    };
    for (int32_t y = 0; y < table.height; ++y)
        for (int32_t x = 0; x < table.width; ++x)
            if (x % pitchX == 0 || y % pitchY == 0)
                setBlack(x, y);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t left = i % TABLE_GLYPHS_PER_ROW * pitchX + TABLE_MARGIN;
        const int32_t top = i / TABLE_GLYPHS_PER_ROW * pitchY + TABLE_MARGIN;
        const RegionPicture& glyph = font.glyphs[static_cast<size_t>(i)];
        for (int32_t y = 0; y < glyph.height; ++y)
            for (int32_t x = 0; x < glyph.width; ++x)
                if (glyph.At(x, y))
                    setBlack(left + x, top + y);
    }
    return table;
}
