/*
 * Runs the extract, put and page commands of quarrow-cli in the test's folder and compares what
 * they leave there with values worked out here. The round trips hand one region to extract and
 * then to put, so a disagreement between the two about which byte a pixel belongs to shows as a
 * changed dump. The edit tests write their own PBM and so exercise put without extract. The font
 * tests read the BDF text that extract writes, and the last test calls FoundFontOf directly,
 * without running a command.
 */
#include "cli_run.h"

#include "dump_fixture.h"
#include "glyph_font.h"
#include "layout.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty vector, since the stream iterators are at their end
// at once. A missing output therefore shows as a failed comparison, not as an exception.
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A raw PBM of the pixels, written here rather than by quarrow-cli.
void WritePbm(const fs::path& path, const std::vector<std::vector<bool>>& black)
{
    // The width is taken from the first row, so there must be at least one row and the others must
    // be as long.
    const size_t width = black.front().size();
    std::string file = "P4\n" + std::to_string(width) + " " + std::to_string(black.size()) + "\n";
    for (const std::vector<bool>& row : black)
        for (size_t x0 = 0; x0 < width; x0 += 8) {
            // The leftmost pixel goes into the highest bit, and a set bit is black. Each row
            // starts on a new byte and its unused low bits stay 0: the four pixels 1, 0, 1, 0 give
            // 0x80 | 0x20 = 0xA0.
            unsigned byte = 0;
            for (size_t x = x0; x < x0 + 8 && x < width; ++x)
                byte |= row[x] ? 0x80u >> (x - x0) : 0;
            file += static_cast<char>(byte);
        }
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // command opens it.
    std::ofstream(path, std::ios::binary) << file;
}

std::vector<std::vector<bool>> BlackPixels(const DecodedPng& png)
{
    std::vector<std::vector<bool>> black(png.height, std::vector<bool>(png.width));
    for (uint32_t y = 0; y < png.height; ++y)
        for (uint32_t x = 0; x < png.width; ++x)
            black[y][x] = png.IsBlack(x, y);
    return black;
}

struct RoundTrip {
    const char* layout;
    int32_t width;
    bool invert;
    // Becomes the extension of the picture's name, which is all that tells extract the format to
    // write, and also ends the test's name.
    const char* format;
};

class RoundTrips : public CliTest, public testing::WithParamInterface<RoundTrip> {};

// Extract then put of the unchanged picture gives back the dump, byte for byte, for regions
// that end inside a cell and start anywhere.
TEST_P(RoundTrips, GiveAByteIdenticalCopy)
{
    const RoundTrip& c = GetParam();
    const std::vector<uint8_t> dump = RandomBytes(5000, 16);
    WriteBytes(folder / "in.bin", dump);
    const int64_t rowBytes = RowBytes(*FindCellLayout(*LayoutByName(c.layout)), c.width);
    for (const int64_t offset : {int64_t{0}, int64_t{333}}) {
        // The digits of --offset are read as hexadecimal and those of --length as decimal, so the
        // text 333 starts the region at byte 819.
        const std::vector<std::string> region = {"--offset", std::to_string(offset), "--width", std::to_string(c.width),
                                                 "--layout", c.layout};
        const std::string picture = std::string("region.") + c.format;
        // One byte short of seven whole rows, which leaves the last row incomplete: at width 37 in
        // the byte layout that is 7 * 37 - 1 = 258 bytes.
        std::vector<std::string> extract = {"extract", "in.bin", "--length", std::to_string(7 * rowBytes - 1),
                                            "-o", picture};
        std::vector<std::string> put = {"put", "in.bin", "--from", picture, "-o", "copy.bin"};
        // Both commands need the same region and the same --invert, because put has to undo the
        // inversion that extract made. With the flag on one side only, the region's bits would
        // come back flipped.
        for (std::vector<std::string>* args : {&extract, &put}) {
            args->insert(args->end(), region.begin(), region.end());
            if (c.invert)
                args->push_back("--invert");
        }
        ASSERT_EQ(RunCli(extract, folder).status, 0);
        const CliRun run = RunCli(put, folder);
        ASSERT_EQ(run.status, 0) << run.err;
        // With nothing changed there is no range to list, so standard output stays empty and the
        // note goes to standard error. The copy is written all the same.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "quarrow-cli: note: no byte changed\n");
        EXPECT_EQ(ReadBytes(folder / "copy.bin"), dump) << "from offset " << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, RoundTrips,
                         testing::Values(RoundTrip{"byte", 37, false, "png"}, RoundTrip{"byte", 37, true, "pbm"},
                                         RoundTrip{"packed", 21, false, "pbm"}, RoundTrip{"packed", 22, true, "png"},
                                         RoundTrip{"byte-msb", 19, false, "png"}, RoundTrip{"byte-msb", 19, true, "png"},
                                         RoundTrip{"row", 3, false, "png"}, RoundTrip{"row", 5, true, "pbm"},
                                         RoundTrip{"row-lsb", 2, false, "pbm"}, RoundTrip{"row-lsb", 2, true, "png"}),
                         [](const testing::TestParamInfo<RoundTrip>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, hence the replaced hyphens: byte-msb, inverted, as png
                             // becomes byte_msb_inverted_png. The width is not part of the name,
                             // so two cases that differ only in width would collide.
                             std::string name = std::string(info.param.layout) + (info.param.invert ? "_inverted" : "") +
                                                "_" + info.param.format;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

using PutPictures = CliTest;

// An edited picture of 13 rows, put back and drawn again by page: the edited pixels show, and
// the three rows below it in the last band keep what they held.
TEST_F(PutPictures, ShowExactlyTheEditedPixelsOnThePage)
{
    for (const char* layout : {"byte", "packed"}) {
        SCOPED_TRACE(layout);
        const std::vector<uint8_t> dump = RandomBytes(3000, 7);
        WriteBytes(folder / "in.bin", dump);
        const std::vector<std::string> view = {"--offset", "1F", "--width", "40", "--layout", layout};
        std::vector<std::string> page = {"page", "in.bin", "-o", "before.png"};
        page.insert(page.end(), view.begin(), view.end());
        ASSERT_EQ(RunCli(page, folder).status, 0);
        // The page before the edit is the base of the expected page. Only its top left 40 by 13
        // pixels are replaced further down, so comparing whole pages also catches a change
        // anywhere else on the page.
        std::vector<std::vector<bool>> shown = BlackPixels(DecodePng(folder / "before.png"));

        std::vector<std::vector<bool>> edited(13, std::vector<bool>(40));
        // Black where x and y leave the same remainder by 5, which makes diagonals: row 0 has x =
        // 0, 5, 10 and row 1 has x = 1, 6, 11. Neighbouring rows and columns differ, so a shifted
        // or swapped axis shows.
        for (size_t y = 0; y < edited.size(); ++y)
            for (size_t x = 0; x < 40; ++x)
                edited[y][x] = (x * 7 + y * 3) % 5 == 0;
        WritePbm(folder / "edited.pbm", edited);
        std::vector<std::string> put = {"put", "in.bin", "--from", "edited.pbm", "-o", "new.bin"};
        put.insert(put.end(), view.begin(), view.end());
        const CliRun run = RunCli(put, folder);
        ASSERT_EQ(run.status, 0) << run.err;
        // The first range listed starts at 1Fh only if the edit changes the region's very first
        // byte. Another seed or pattern may leave that byte as it was and fail here.
        EXPECT_TRUE(run.out.starts_with("offset        length\n00001Fh ")) << run.out;

        // Places 1 and 3 hold the input and output names. The view's options were added at the
        // end, so these places have not moved and both pages use the same view.
        page[1] = "new.bin";
        page[3] = "after.png";
        ASSERT_EQ(RunCli(page, folder).status, 0);
        for (size_t y = 0; y < edited.size(); ++y)
            for (size_t x = 0; x < 40; ++x)
                shown[y][x] = edited[y][x];
        EXPECT_EQ(BlackPixels(DecodePng(folder / "after.png")), shown);
    }
}

// The region starts at hexadecimal 10, byte 16, and each pixel column is one byte. Columns 0 and 2
// are inked, so bytes 16 and 18 change while 17 stays 0 and keeps the two ranges apart. The
// offsets in the JSON are decimal numbers.
TEST_F(PutPictures, PrintTheChangedRangesAsJson)
{
    WriteBytes(folder / "in.bin", std::vector<uint8_t>(100, 0));
    // Set pixels in the first and third of four byte columns.
    WritePbm(folder / "two.pbm", std::vector<std::vector<bool>>(8, {true, false, true, false}));
    const CliRun run = RunCli({"put", "in.bin", "--offset", "10", "--width", "4", "--from", "two.pbm", "-o", "new.bin",
                               "--json"},
                              folder);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "{\"offset\":16,\"length\":1}\n{\"offset\":18,\"length\":1}\n");
}

using ExtractedFonts = CliTest;

// A font stored the cells of each column together reads as the same font stored band after band.
TEST_F(ExtractedFonts, GlyphsInColumnOrderAreTheGlyphsInBandOrder)
{
    const std::vector<uint8_t> bands = RandomBytes(6 * 32, 3);
    std::vector<uint8_t> columns(bands.size());
    // A glyph of 16x16 takes 32 bytes, two bands of 16. For glyph 1, x = 3, band 1, the byte at 32
    // + 16 + 3 = 51 in band order goes to 32 + 6 + 1 = 39 in column order.
    for (size_t glyph = 0; glyph < 6; ++glyph)
        for (size_t x = 0; x < 16; ++x)
            for (size_t band = 0; band < 2; ++band)
                columns[glyph * 32 + x * 2 + band] = bands[glyph * 32 + band * 16 + x];
    WriteBytes(folder / "bands.bin", bands);
    WriteBytes(folder / "columns.bin", columns);
    for (const char* order : {"band", "column"}) {
        const std::string file = std::string(order) + "s";
        ASSERT_EQ(RunCli({"extract", file + ".bin", "--length", "192", "--glyph", "16x16", "--glyph-order", order, "-o",
                          "font.bdf"},
                         folder)
                      .status,
                  0);
        // Both runs write font.bdf, so the first result has to be moved away before the second run
        // replaces it.
        fs::rename(folder / "font.bdf", folder / (file + ".bdf"));
    }
    EXPECT_EQ(ReadText(folder / "columns.bdf"), ReadText(folder / "bands.bdf"));
    // Equal texts alone could both be empty or wrong. The count shows that 192 bytes at 32 a glyph
    // were read as 6 glyphs.
    EXPECT_NE(ReadText(folder / "bands.bdf").find("CHARS 6\n"), std::string::npos);
}


// A font stored a byte a row, as console fonts are, reads in the row layouts with the byte's bits
// left to right: the BDF's rows are the bytes themselves, or their mirror image in row-lsb.
TEST_F(ExtractedFonts, GlyphsOfTheRowLayoutsAreTheirBytesAcross)
{
    const std::vector<uint8_t> font = RandomBytes(4 * 12, 21);
    WriteBytes(folder / "font.bin", font);
    for (const char* layout : {"row", "row-lsb"}) {
        ASSERT_EQ(RunCli({"extract", "font.bin", "--length", "48", "--layout", layout, "--glyph", "8x12", "-o",
                          "font.bdf"},
                         folder)
                      .status,
                  0);
        const std::string bdf = ReadText(folder / "font.bdf");
        std::string rows;
        // Each glyph's rows follow its BITMAP line, which is 7 characters long with its newline. A
        // row 8 pixels wide is two hex digits and a newline, so 12 rows take 36 characters.
        // Searching on from at + 1 finds the next glyph.
        for (size_t at = bdf.find("BITMAP\n"); at != std::string::npos; at = bdf.find("BITMAP\n", at + 1))
            rows += bdf.substr(at + 7, 12 * 3);
        std::string expected;
        for (uint8_t byte : font) {
            if (std::string(layout) == "row-lsb") {
                // Bit 0 moves to bit 7, bit 1 to bit 6 and so on: 0x13 becomes 0xC8.
                uint8_t mirrored = 0;
                for (int bit = 0; bit < 8; ++bit)
                    mirrored |= static_cast<uint8_t>((byte >> bit & 1) << (7 - bit));
                byte = mirrored;
            }
            // Room for two digits, the newline and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X\n", byte);
            expected += hex;
        }
        EXPECT_EQ(rows, expected) << layout;
    }
}

// Glyphs 8 pixels wide stacked band after band, each with its top and bottom rows blank and ink
// at random elsewhere, as find reports them: at width 8, from their first byte or a few bytes on.
TEST(FoundFonts, AreAsTallAsTheBandsWhereTheirBlankRowsRepeatFromTheirFirstBand)
{
    for (const int32_t bands : {2, 3, 4})
        for (const int32_t offset : {0, 3}) {
            std::vector<uint8_t> font = RandomBytes(static_cast<size_t>(40 * 8 * bands), static_cast<uint32_t>(bands));
            for (size_t glyph = 0; glyph < 40; ++glyph)
                for (size_t x = 0; x < 8; ++x) {
                    // Bit 0 is the top pixel of a byte and bit 7 the bottom one. Clearing bit 0 in
                    // a glyph's first band and bit 7 in its last blanks the glyph's top and bottom
                    // rows, whatever the noise holds.
                    font[(glyph * bands) * 8 + x] &= 0xFE;
                    font[(glyph * bands + bands - 1) * 8 + x] &= 0x7F;
                }
            // The region reaches from the offset to the end of the font, so its length shrinks by
            // the bytes skipped.
            const FoundRegion region{offset, static_cast<int32_t>(font.size()) - offset, 8, 0, RegionKind::Font, 0.5};
            const FontSource found = FoundFontOf(font, region);
            EXPECT_EQ(found.size.width, 8);
            EXPECT_EQ(found.size.height, 8 * bands) << "from " << offset;
            // Offset 3 lies inside a band of 8 bytes, and the font is then expected to start at
            // the next band, byte 8.
            EXPECT_EQ(found.offset, offset == 0 ? 0 : 8);
            // Here 8 * bands is the bytes of one glyph, 8 columns of one byte in each band, and
            // only happens to equal its height. The length must be a whole number of glyphs.
            EXPECT_EQ(found.length % (8 * bands), 0);
        }
}

}
