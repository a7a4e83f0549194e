#include "cli_run.h"

#include "analysis/drawing.h"
#include "dump_fixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Noise, a picture 84 cells wide at 4000 (hexadecimal FA0), noise.
class AnalysisCommands : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        std::vector<uint8_t> bytes = RandomBytes(PICTURE_AT, 3);
        const std::vector<uint8_t> picture = Screen(84, 48, 0).ByteLayout();
        bytes.insert(bytes.end(), picture.begin(), picture.end());
        const std::vector<uint8_t> tail = RandomBytes(4000, 4);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        WriteBytes(folder / "dump.bin", bytes);
    }
    static constexpr int32_t PICTURE_AT = 4000;
};

TEST_F(AnalysisCommands, WidthsPrintsTheBestWidthFirstAsTextOrJson)
{
    const CliRun text = RunCli({"widths", "dump.bin", "--offset", "FA0", "--length", "504", "--top", "3"}, folder);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.err, "");
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("   84  (0\\.[0-9]{2}|1\\.00)"))) << lines[0];
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, std::regex(" *[0-9]+  [01]\\.[0-9]{2}"))) << line;

    const CliRun json = RunCli({"widths", "dump.bin", "--offset", "0xfa0", "--length", "504", "--json"}, folder);
    EXPECT_EQ(json.status, 0);
    const std::vector<std::string> objects = Lines(json.out);
    ASSERT_EQ(objects.size(), 5u);
    double before = 1;
    for (const std::string& line : objects) {
        const nlohmann::ordered_json object = nlohmann::ordered_json::parse(line);
        ASSERT_EQ(object.size(), 2u);
        EXPECT_EQ(object.begin().key(), "width");
        EXPECT_LE(object["score"].get<double>(), before);
        before = object["score"].get<double>();
    }
    EXPECT_EQ(nlohmann::json::parse(objects[0])["width"], 84);
}

TEST_F(AnalysisCommands, FindListsThePictureAtAnOffsetGoToTakes)
{
    const CliRun text = RunCli({"find", "dump.bin"}, folder);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.err, "");
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_EQ(lines.size(), 2u) << text.out;
    EXPECT_EQ(lines[0], "offset        length  width  layout    kind   score");
    std::smatch row;
    ASSERT_TRUE(std::regex_match(lines[1], row,
                                 std::regex("([0-9A-F]{6,8})h +([0-9]+) +84  byte      image  [01]\\.[0-9]{2}")))
        << lines[1];
    const int32_t offset = std::stoi(row[1], nullptr, 16);
    EXPECT_NEAR(offset, PICTURE_AT, 84);
    EXPECT_NEAR(std::stoi(row[2]), 504, 2 * 84);

    const CliRun json = RunCli({"find", "dump.bin", "--json"}, folder);
    EXPECT_EQ(json.status, 0);
    const nlohmann::ordered_json region = nlohmann::ordered_json::parse(json.out);
    std::vector<std::string> keys;
    for (auto it = region.begin(); it != region.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"offset", "length", "width", "layout", "kind", "score"}));
    EXPECT_EQ(region["offset"], offset);
    EXPECT_EQ(region["width"], 84);
    EXPECT_EQ(region["layout"], "byte");
    EXPECT_EQ(region["kind"], "image");

    const CliRun longer = RunCli({"find", "dump.bin", "--min-length", "4096"}, folder);
    EXPECT_EQ(longer.status, 0);
    EXPECT_EQ(longer.out, "");
}

TEST_F(AnalysisCommands, SheetLinksEachFoundRegionToItsPage)
{
    const CliRun run = RunCli({"sheet", "dump.bin", "-o", "sheet"}, folder);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string index = ReadText(folder / "sheet" / "index.html");
    const CliRun found = RunCli({"find", "dump.bin"}, folder);
    const std::string offset = Lines(found.out).at(1).substr(0, Lines(found.out).at(1).find('h') + 1);
    EXPECT_NE(index.find("<li><a href=\"#page-00000000\">" + offset + "</a> image, "), std::string::npos) << index;
    EXPECT_NE(index.find(" bytes, width 84 byte</li>"), std::string::npos);
    EXPECT_NE(index.find("<figure id=\"page-00000000\">"), std::string::npos);
}

struct AnalysisFailure {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
};

class AnalysisFailures : public CliTest, public testing::WithParamInterface<AnalysisFailure> {};

TEST_P(AnalysisFailures, SayWhatIsWrongOnOneLine)
{
    const AnalysisFailure& c = GetParam();
    WriteBytes(folder / "in.bin", RandomBytes(1000, 1));
    const CliRun run = RunCli(c.args, folder);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quarrow-cli: " + std::string(c.message) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    AnalysisCommands, AnalysisFailures,
    testing::Values(
        AnalysisFailure{"WidthsWithoutFile", {"widths"}, 2, "FILE is required (see quarrow-cli --help)"},
        AnalysisFailure{"WidthsMissingFile", {"widths", "none.bin"}, 1, "none.bin: No such file or directory"},
        AnalysisFailure{"FindOfDirectory", {"find", "."}, 1, ".: is a directory, not a dump"},
        AnalysisFailure{"OffsetWithoutDigit", {"widths", "in.bin", "--offset", "zz"}, 2,
                        "--offset: \"zz\" has no hexadecimal digit, so the viewer's Go to would ignore it"
                        " (see quarrow-cli --help)"},
        AnalysisFailure{"OffsetAtEnd", {"widths", "in.bin", "--offset", "3E8"}, 1,
                        "--offset 0003E8h is at or past the end of in.bin (1000 bytes), where the viewer draws "
                        "nothing"},
        AnalysisFailure{"NegativeOffset", {"widths", "in.bin", "--offset", "-1"}, 1,
                        "--offset FFFFFFFFh is at or past the end of in.bin (1000 bytes), where the viewer draws "
                        "nothing"},
        AnalysisFailure{"NoTop", {"widths", "in.bin", "--top", "0"}, 2,
                        "--top: Value 0 not in range 1 to 2147483647 (see quarrow-cli --help)"},
        AnalysisFailure{"LengthNotANumber", {"widths", "in.bin", "--length", "4k"}, 2,
                        "--length: Value 4k not in range 1 to 2147483647 (see quarrow-cli --help)"},
        AnalysisFailure{"NoMinLength", {"find", "in.bin", "--min-length", "0"}, 2,
                        "--min-length: Value 0 not in range 1 to 2147483647 (see quarrow-cli --help)"}),
    [](const testing::TestParamInfo<AnalysisFailure>& info) { return info.param.name; });

}

namespace {

// A real console font, glyph after glyph and row by row, as its PSF file stores it after a
// four-byte header (without the file's table of characters, which is no graphic).
std::vector<uint8_t> ConsoleFontGlyphs()
{
    const char* const path = "/usr/share/consolefonts/Lat15-Fixed16.psf.gz";
    std::vector<uint8_t> bytes;
    if (FILE* in = popen((std::string("gzip -dc ") + path + " 2>/dev/null").c_str(), "r")) {
        for (int c; (c = std::fgetc(in)) != EOF;)
            bytes.push_back(static_cast<uint8_t>(c));
        pclose(in);
    }
    constexpr size_t HEADER = 4, GLYPHS = 256, GLYPH_BYTES = 16;
    if (bytes.size() < HEADER + GLYPHS * GLYPH_BYTES)
        return {};
    return std::vector<uint8_t>(bytes.begin() + HEADER, bytes.begin() + HEADER + GLYPHS * GLYPH_BYTES);
}

}

// An 8 x 16 console font reads upright one byte a row, in the row layout: widths ranks 1 first
// and find reports it as a font there.
TEST_F(CliTest, ConsoleFontReadsAtWidthOneInTheRowLayout)
{
    const std::vector<uint8_t> glyphs = ConsoleFontGlyphs();
    if (glyphs.empty())
        GTEST_SKIP() << "no console font installed (tools/setup installs console-setup-linux)";
    std::vector<uint8_t> bytes = RandomBytes(8192, 12);
    bytes.insert(bytes.end(), glyphs.begin(), glyphs.end());
    const std::vector<uint8_t> tail = RandomBytes(8192, 13);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    WriteBytes(folder / "font.bin", bytes);

    const CliRun widths = RunCli({"widths", "font.bin", "--offset", "2000", "--layout", "row", "--top", "1"}, folder);
    EXPECT_EQ(widths.status, 0) << widths.err;
    EXPECT_TRUE(std::regex_match(widths.out, std::regex("    1  [01]\\.[0-9]{2}\n"))) << widths.out;

    const CliRun find = RunCli({"find", "font.bin", "--json"}, folder);
    ASSERT_EQ(find.status, 0) << find.err;
    int64_t covered = 0;
    for (const std::string& line : Lines(find.out)) {
        const nlohmann::json region = nlohmann::json::parse(line);
        EXPECT_EQ(region["layout"], "row") << line;
        EXPECT_EQ(region["width"], 1) << line;
        EXPECT_EQ(region["kind"], "font") << line;
        const int64_t offset = region["offset"].get<int64_t>(), length = region["length"].get<int64_t>();
        const int64_t begin = std::max<int64_t>(offset, 8192);
        const int64_t end = std::min<int64_t>(offset + length, 8192 + static_cast<int64_t>(glyphs.size()));
        covered += std::max<int64_t>(end - begin, 0);
    }
    EXPECT_GE(2 * covered, static_cast<int64_t>(glyphs.size()));
}

// Only the regions read in the layout asked for are listed.
TEST_F(AnalysisCommands, FindListsOneLayoutWhenAsked)
{
    const CliRun byte = RunCli({"find", "dump.bin", "--layout", "byte"}, folder);
    EXPECT_EQ(byte.status, 0);
    EXPECT_EQ(Lines(byte.out).size(), 2u) << byte.out;
    const CliRun rows = RunCli({"find", "dump.bin", "--layout", "row-lsb"}, folder);
    EXPECT_EQ(rows.status, 0);
    EXPECT_EQ(rows.out, "");
}
