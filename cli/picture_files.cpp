/*
 * Builds picture and C source files as strings in memory. The formats disagree on bits:
 * PictureRows clears a bit for a set pixel, with the leftmost pixel in the highest bit; PbmFile
 * inverts those rows; XbmFile packs the pixels itself, because its bits run the other way.
 * IdentifierOf makes a name fit for the declarations that XbmFile and CArrayFile write.
 */
#include "picture_files.h"

#include "page_painter.h"
#include "utf8_path.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

constexpr int32_t ARRAY_BYTES_PER_LINE = 16;

std::string HexByte(uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", byte);
    return text;
}

}

BitRows PictureRows(const RegionPicture& picture)
{
    BitRows rows;
    rows.width = picture.width;
    rows.height = picture.height;
    // All bits start white, the padding past each row's end included, so the loop has only set
    // pixels to clear.
    rows.bits.assign(rows.RowBytes() * static_cast<size_t>(picture.height), 0xFF);
    // The pixel at x = 10 lies in byte 1 of its row under the mask 0x80 >> 2 = 0x20, so that byte
    // is ANDed with 0xDF.
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            if (picture.At(x, y))
                rows.bits[rows.RowBytes() * static_cast<size_t>(y) + static_cast<size_t>(x / 8)] &=
                    static_cast<uint8_t>(~(0x80u >> (x % 8)));
    return rows;
}

std::string PbmFile(const RegionPicture& picture)
{
    std::string file = "P4\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n";
    const BitRows rows = PictureRows(picture);
    const size_t rowBytes = rows.RowBytes();
    for (int32_t y = 0; y < rows.height; ++y)
        for (size_t i = 0; i < rowBytes; ++i) {
            // PBM's 1 is black, and the padding past a row's last pixel is 0.
            const int32_t padding = i + 1 == rowBytes ? static_cast<int32_t>(rowBytes * 8) - rows.width : 0;
            // For a row of 10 pixels in two bytes the padding is 6, and 0xFF << 6 keeps only the
            // top two bits of the last byte. The inversion alone would turn the white padding into
            // ones. The cast drops what the shift and the inversion put above bit 7.
            file += static_cast<char>(~rows.Row(y)[i] & (0xFF << padding));
        }
    return file;
}

std::string XbmFile(const RegionPicture& picture, std::string_view name)
{
    const std::string id(name);
    std::string file = "#define " + id + "_width " + std::to_string(picture.width) + "\n#define " + id + "_height " +
                       std::to_string(picture.height) + "\nstatic unsigned char " + id + "_bits[] = {";
    const int32_t rowBytes = (picture.width + 7) / 8;
    int32_t written = 0;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t i = 0; i < rowBytes; ++i) {
            uint8_t byte = 0;
            // The bound on width leaves the unused high bits of a row's last byte 0. In a row 10
            // wide with pixels 0 and 9 set, the bytes are 0x01 and 0x02.
            for (int32_t bit = 0; bit < 8 && i * 8 + bit < picture.width; ++bit)
                if (picture.At(i * 8 + bit, y))
                    byte |= static_cast<uint8_t>(1u << bit);
            // Appended piece by piece: GCC 12 warns of an overlap that is none in the one expression
            // for 32-bit Windows.
            if (written > 0)
                file += ',';
            // The count runs across picture rows, so lines break after 12 values wherever a row
            // ends. The comma goes before each value but the first, which leaves none after the
            // last.
            file += written % 12 == 0 ? "\n   " : " ";
            file += HexByte(byte);
            ++written;
        }
    return file + " };\n";
}

std::string CArrayFile(std::span<const uint8_t> bytes, const ArraySource& source, std::string_view name,
                       const RegionPicture* art, bool header)
{
    char offset[16];
    FormatOffsetText(static_cast<int32_t>(source.offset), offset, sizeof offset);
    std::string file = "/* " + std::to_string(bytes.size()) + " bytes of " + source.dumpName + " from offset " +
                       offset + ", width " + std::to_string(source.width) + ", " + source.layoutName +
                       " layout */\n" + (header ? "static " : "") + "const unsigned char " + std::string(name) + "[" +
                       std::to_string(bytes.size()) + "] = {";
    // Lines break before bytes 0, 16, 32 and so on, and the last byte gets no comma.
    for (size_t i = 0; i < bytes.size(); ++i)
        file += std::string(i % ARRAY_BYTES_PER_LINE == 0 ? "\n    " : " ") + HexByte(bytes[i]) +
                (i + 1 < bytes.size() ? "," : "");
    file += "\n};\n";
    // A null art leaves the drawing out. Otherwise each picture row becomes one comment line, such
    // as " * #..#" for four pixels with the outer two set.
    if (art) {
        file += "/* " + std::to_string(art->width) + " x " + std::to_string(art->height) + " pixels, # set:\n";
        for (int32_t y = 0; y < art->height; ++y) {
            file += " * ";
            for (int32_t x = 0; x < art->width; ++x)
                file += art->At(x, y) ? '#' : '.';
            file += '\n';
        }
        file += " */\n";
    }
    return file;
}

std::string IdentifierOf(const std::string& path)
{
    // A file named "8x8 bold.bin" has the stem "8x8 bold", which becomes 8x8_bold and then
    // picture_8x8_bold, since a C identifier cannot start with a digit.
    std::string id = Utf8FromPath(PathFromUtf8(path).stem());
    // The cast matters for UTF-8 bytes above 0x7F: where char is signed they would be negative,
    // which isalnum does not accept.
    for (char& c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    // The empty test must come first, because front() needs at least one character.
    if (id.empty() || std::isdigit(static_cast<unsigned char>(id.front())))
        id.insert(0, "picture_");
    return id;
}
