/*
 * Runs the widths, find, sheet and page commands on small dumps written to a test folder, and
 * checks their exit status, output and error text. Most tests share one dump, a drawn picture
 * between two stretches of noise, so the right offset, length and width are known beforehand. Text
 * output is matched by regular expressions and JSON is parsed line by line, often to show that
 * both tell the same. Where one command's result feeds another, as an offset from find goes to
 * page, the second is run on what the first printed.
 */
#include "cli_run.h"

#include "analysis/drawing.h"
#include "dump_fixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <regex>
#include <sstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A newline at the end adds no empty line, and empty text gives no lines, so the size is the
// number of lines printed.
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
        // 84 columns in six bands of 8 rows make 504 bytes, so the picture takes bytes 4000 to
        // 4503 of the dump.
        const std::vector<uint8_t> picture = Screen(84, 48, 0).ByteLayout();
        bytes.insert(bytes.end(), picture.begin(), picture.end());
        const std::vector<uint8_t> tail = RandomBytes(4000, 4);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        WriteBytes(folder / "dump.bin", bytes);
    }
    // Also the length of the noise in front, which is what puts the picture there. The tests write
    // the offset out as FA0, so they must change with it.
    static constexpr int32_t PICTURE_AT = 4000;
};

TEST_F(AnalysisCommands, WidthsPrintsTheBestWidthFirstAsTextOrJson)
{
    // The offset is hexadecimal and the length decimal: FA0 is 4000, and 504 bytes are just the
    // picture.
    const CliRun text = RunCli({"widths", "dump.bin", "--offset", "FA0", "--length", "504", "--top", "3"}, folder);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.err, "");
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_EQ(lines.size(), 3u);
    // The width is set to the right in five columns, then two spaces and the score with two
    // decimals.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("   84  (0\\.[0-9]{2}|1\\.00)"))) << lines[0];
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, std::regex(" *[0-9]+  [01]\\.[0-9]{2}"))) << line;

    const CliRun json = RunCli({"widths", "dump.bin", "--offset", "0xfa0", "--length", "504", "--json"}, folder);
    EXPECT_EQ(json.status, 0);
    const std::vector<std::string> objects = Lines(json.out);
    // Five widths are listed when --top is not given.
    ASSERT_EQ(objects.size(), 5u);
    // Starting from 1 makes the first comparison check that no score is above 1; the later ones
    // check that scores do not rise.
    double before = 1;
    for (const std::string& line : objects) {
        // ordered_json keeps the keys as they were written; the plain json type sorts them and
        // would put \"score\" first.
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
    // The heading and one region: the noise on either side must give none.
    ASSERT_EQ(lines.size(), 2u) << text.out;
    EXPECT_EQ(lines[0], "offset        length  width  layout    kind   score");
    std::smatch row;
    ASSERT_TRUE(std::regex_match(lines[1], row,
                                 std::regex("([0-9A-F]{6,8})h +([0-9]+) +84  byte      image  [01]\\.[0-9]{2}")))
        << lines[1];
    const int32_t offset = std::stoi(row[1], nullptr, 16);
    // The start may be off by one band of 84 bytes either way, and the length by two, as noise
    // next to the picture can look like part of it or its edge like noise.
    EXPECT_NEAR(offset, PICTURE_AT, 84);
    EXPECT_NEAR(std::stoi(row[2]), 504, 2 * 84);

    const CliRun json = RunCli({"find", "dump.bin", "--json"}, folder);
    EXPECT_EQ(json.status, 0);
    // Parsing throws if anything follows the first object, so this also demands that just one
    // region is printed.
    const nlohmann::ordered_json region = nlohmann::ordered_json::parse(json.out);
    std::vector<std::string> keys;
    for (auto it = region.begin(); it != region.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"offset", "length", "width", "layout", "kind", "score"}));
    EXPECT_EQ(region["offset"], offset);
    EXPECT_EQ(region["width"], 84);
    EXPECT_EQ(region["layout"], "byte");
    EXPECT_EQ(region["kind"], "image");

    // The picture's 504 bytes fall short of 4096; finding nothing is still a success, and not even
    // the heading is printed.
    const CliRun longer = RunCli({"find", "dump.bin", "--min-length", "4096"}, folder);
    EXPECT_EQ(longer.status, 0);
    EXPECT_EQ(longer.out, "");
}

TEST_F(AnalysisCommands, ExplainSaysWhichStageTookTheBytesAndTheRegionTheyBecame)
{
    const CliRun found = RunCli({"find", "dump.bin"}, folder);
    // at() throws when find listed no region, where [] would read past the end.
    const std::string region = Lines(found.out).at(1);
    // Hexadecimal again: 1000 is 4096, which lies 96 bytes into the picture, in its second band.
    const CliRun text = RunCli({"find", "dump.bin", "--explain", "1000"}, folder);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.err, "");
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_GE(lines.size(), 3u) << text.out;
    // The limit of 64 is the shortest region find takes when --min-length is not given.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("blocks +[0-9A-F]+h-[0-9A-F]+h  graphic range, .*: passed "
                                                      "--min-length \\([0-9]+, limit 64\\)")))
        << lines[0];
    // The seed windows say the rule they passed and its figures.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return std::regex_match(line, std::regex("windows .*byte layout, width 84: passed SEED_SHARE \\* "
                                                 "MIN_BYTE_PICTURE_SCORE \\(0\\.[0-9]+, limit 0\\.119\\)"));
    })) << text.out;
    std::smatch row;
    ASSERT_TRUE(std::regex_match(region, row, std::regex("([0-9A-F]+h) +([0-9]+) +84 .*")));
    // The last line must repeat the offset and length that find printed without --explain. Here
    // row[1] includes the h after the digits.
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("found at 001000h: " + row[1].str() + " " + row[2].str() +
                                                          " 84 byte image 0\\.[0-9]+, taken by growing")))
        << lines.back();

    const CliRun json = RunCli({"find", "dump.bin", "--explain", "1000", "--json"}, folder);
    EXPECT_EQ(json.status, 0);
    const std::vector<std::string> objects = Lines(json.out);
    // Each line of the text has its own JSON object, in the same order.
    ASSERT_EQ(objects.size(), lines.size());
    const nlohmann::json last = nlohmann::json::parse(objects.back());
    EXPECT_EQ(last["explained"], 0x1000);
    EXPECT_EQ(last["stage"], "growing");
    EXPECT_EQ(last["found"]["width"], 84);
    // stoi stops at the h that row[1] ends in.
    EXPECT_EQ(last["found"]["offset"], std::stoi(row[1], nullptr, 16));
    const nlohmann::json first = nlohmann::json::parse(objects.front());
    EXPECT_EQ(first["stage"], "blocks");
    EXPECT_EQ(first["rule"], "--min-length");
    EXPECT_EQ(first["passed"], true);
}

TEST_F(AnalysisCommands, ExplainSaysWhichRuleRejectedTheBytesWithItsFigures)
{
    // Noise is no graphic block, no dither (its bytes are hardly ever 0x00 or 0xFF), nor rows of a
    // picture or glyphs.
    const CliRun noise = RunCli({"find", "dump.bin", "--explain", "100"}, folder);
    EXPECT_EQ(noise.status, 0);
    // The whole output has to match, so a stage that reports anything more fails the test; only
    // the row layouts may take several lines. Offset 100 is byte 256, the start of the 64-byte
    // block 000100h-000140h.
    EXPECT_TRUE(std::regex_match(noise.out, std::regex("blocks +000100h-000140h  other block, in no graphic range: "
                                                       "rejected by MAX_BLOCK_ROW_CHANGES \\([0-9.]+, limit 2\\.6\\)\n"
                                                       "dithers +[0-9A-F]+h-[0-9A-F]+h  byte layout, window, no width reads: "
                                                       "rejected by MAX_DITHER_MIXED_SHARE \\([0-9.]+, limit 0\\.97\\)\n"
                                                       "(row layouts +[0-9A-F]+h-[0-9A-F]+h  read in rows: "
                                                       "rejected by MAX_GLYPH_CHANGES_PER_BYTE \\([0-9.]+, limit 3\\)\n)+"
                                                       "not found at 000100h: no region holds it\n")))
        << noise.out;
    // The picture grown from its seed is shorter than asked for.
    const CliRun shorter = RunCli({"find", "dump.bin", "--explain", "1000", "--min-length", "560"}, folder);
    EXPECT_EQ(shorter.status, 0);
    // The length is pinned to exactly 504 here, while the test of find's list allows two bands of
    // difference.
    EXPECT_NE(shorter.out.find(": rejected by --min-length (504, limit 560)\n"), std::string::npos) << shorter.out;
    EXPECT_TRUE(shorter.out.ends_with("not found at 001000h: no region holds it\n")) << shorter.out;
}

// The region's page shows what the viewer shows after Go to its offset and Width its width.
TEST_F(AnalysisCommands, SheetDrawsEachFoundRegionOnAPageAtItsOwnWidth)
{
    const CliRun run = RunCli({"sheet", "dump.bin", "-o", "sheet"}, folder);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string index = ReadText(folder / "sheet" / "index.html");
    const std::string line = Lines(RunCli({"find", "dump.bin"}, folder).out).at(1);
    // The digits alone, without the h, serve both as the argument of --offset and in the file
    // names.
    const std::string offset = line.substr(0, line.find('h'));
    // File names take the offset in eight digits: 000FA0 gives region-00000FA0. The listing prints
    // at most eight, so the subtraction cannot wrap.
    const std::string name = "region-" + std::string(8 - offset.size(), '0') + offset;
    ASSERT_EQ(RunCli({"page", "dump.bin", "--offset", offset, "--width", "84", "-o", "page.png"}, folder).status, 0);
    // Compares the two PNG files byte for byte, so sheet and page must agree on the encoding as
    // well as the pixels.
    EXPECT_EQ(ReadText(folder / "sheet" / (name + "-page.png")), ReadText(folder / "page.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "sheet" / (name + ".png")));
    EXPECT_NE(index.find("<h2>1 region found: 1 image</h2>"), std::string::npos) << index;
}

// A shelf of dumps: the picture's dump in two places, one of them hidden, noise, and what a
// walk must not read: a link that loops, a link to the picture and a pipe that would block.
TEST_F(AnalysisCommands, FindWalksFoldersInOrderAndNamesTheFileOnEachLine)
{
    // Wine shows a link to a file as the file, and a name that is not UTF-8 as another name.
    if (CliRunsOnWindows())
        GTEST_SKIP();
    fs::create_directories(folder / "shelf" / "b" / ".cache");
    fs::copy_file(folder / "dump.bin", folder / "shelf" / "b" / "logo.bin");
    fs::copy_file(folder / "dump.bin", folder / "shelf" / "b" / ".cache" / "logo.bin");
    fs::copy_file(folder / "dump.bin", folder / "shelf" / ".logo.bin");
    WriteBytes(folder / "shelf" / "a.bin", RandomBytes(3000, 5));
    // The target is relative to the link's own folder, so this leads from b back up to shelf, and
    // a walk that followed it would go round.
    fs::create_directory_symlink("..", folder / "shelf" / "b" / "up");
    fs::create_symlink("logo.bin", folder / "shelf" / "b" / "link.bin");
    // Opening a pipe to read waits for a writer, and none comes here: a walk that opened it would
    // hang, not fail.
    ASSERT_EQ(mkfifo((folder / "shelf" / "pipe").c_str(), 0600), 0);

    const CliRun alone = RunCli({"find", "dump.bin"}, folder);
    const std::string region = Lines(alone.out).at(1);
    // One worker and then several: the order of the lines must not depend on which file is done
    // first.
    for (const char* jobs : {"1", "3"}) {
        const CliRun text = RunCli({"find", "shelf", "dump.bin", "--jobs", jobs}, folder);
        EXPECT_EQ(text.status, 0);
        EXPECT_EQ(text.err, "");
        // The hidden copies, the links and the pipe leave no trace, and neither does the noise in
        // a.bin. The file column is as wide as the longest name listed, with two spaces after it.
        EXPECT_EQ(text.out, "file              offset        length  width  layout    kind   score\n"
                            "shelf/b/logo.bin  " + region + "\n"
                            "dump.bin          " + region + "\n");
    }
    // A name that is not UTF-8 is written into the JSON with U+FFFD in place of its stray byte.
    fs::copy_file(folder / "dump.bin", folder / "shelf" / "b" / "logo\xff.bin");
    const CliRun json = RunCli({"find", "shelf", "--json", "--jobs", "2"}, folder);
    EXPECT_EQ(json.status, 0) << json.err;
    const std::vector<std::string> objects = Lines(json.out);
    ASSERT_EQ(objects.size(), 2u) << json.out;
    const nlohmann::ordered_json line = nlohmann::ordered_json::parse(objects[0]);
    EXPECT_EQ(line.begin().key(), "file");
    EXPECT_EQ(line["file"], "shelf/b/logo.bin");
    EXPECT_EQ(line["width"], 84);
    // The plain name comes first because the dot sorts before the byte FF. The three bytes
    // expected are U+FFFD in UTF-8.
    EXPECT_EQ(nlohmann::json::parse(objects[1])["file"], "shelf/b/logo\xef\xbf\xbd.bin");
}

TEST_F(AnalysisCommands, FindSaysWhenItFindsNothingAndGoesOnPastAFileItCannotRead)
{
    WriteBytes(folder / "noise.bin", RandomBytes(3000, 5));
    // The last run fails to find the picture only because its 504 bytes are fewer than 4096. With
    // --json the note still goes to the error stream, so the output stays empty for a program
    // reading it.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"find", "noise.bin"},
                                                 {"find", "noise.bin", "--json"},
                                                 {"find", "dump.bin", "--min-length", "4096"}}) {
        const CliRun run = RunCli(args, folder);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");
        // Only the run that gives --min-length has four arguments, and its note must name that
        // limit, not the usual 64.
        EXPECT_EQ(run.err, "quarrow-cli: note: found no picture or font of " +
                               std::string(args.size() == 4 ? "4096" : "64") + " bytes or more in " + args[1] + "\n");
    }
    // A file named twice counts twice, and with several files the note gives their number, not
    // their names.
    const CliRun two = RunCli({"find", "noise.bin", "noise.bin"}, folder);
    EXPECT_EQ(two.err, "quarrow-cli: note: found no picture or font of 64 bytes or more in 2 files\n");
    // The note is one line whatever the file's name holds (Windows names hold no newline).
    if (!CliRunsOnWindows()) {
        WriteBytes(folder / "two\nlines.bin", RandomBytes(3000, 5));
        // The newline in the name is expected as a backslash and an n.
        EXPECT_EQ(RunCli({"find", "two\nlines.bin"}, folder).err,
                  "quarrow-cli: note: found no picture or font of 64 bytes or more in two\\nlines.bin\n");
    }

    // The missing file comes first, so the region from dump.bin shows that the search went on. The
    // status is still 1, and the error stream holds the one complaint and no note.
    const CliRun missing = RunCli({"find", "none.bin", "dump.bin", "--json"}, folder);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "quarrow-cli: none.bin: No such file or directory\n");
    EXPECT_EQ(nlohmann::json::parse(missing.out)["file"], "dump.bin");
}

struct AnalysisFailure {
    const char* name;
    std::vector<std::string> args;
    int status;
    // Without the program's name in front and the newline behind, which the test adds.
    const char* message;
};

// CliTest brings the folder and the means to write files; WithParamInterface adds the parameter to
// a fixture that already has a base class.
class AnalysisFailures : public CliTest, public testing::WithParamInterface<AnalysisFailure> {};

TEST_P(AnalysisFailures, SayWhatIsWrongOnOneLine)
{
    const AnalysisFailure& c = GetParam();
    // 1000 bytes are 3E8 in hexadecimal, so the cases that give 3E8 name the first offset past the
    // last byte.
    WriteBytes(folder / "in.bin", RandomBytes(1000, 1));
    const CliRun run = RunCli(c.args, folder);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quarrow-cli: " + std::string(c.message) + "\n");
}

// Status 2 is for a command line that is incomplete or malformed, and its messages point to
// --help. Status 1 is for arguments that read well but do not fit the file: it is missing, or the
// offset is outside it. An offset of -1 is reported as FFFFFFFFh, past the end, and not as a
// malformed number. The names become part of the test names, so they must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    AnalysisCommands, AnalysisFailures,
    testing::Values(
        AnalysisFailure{"WidthsWithoutFile", {"widths"}, 2, "FILE is required (see quarrow-cli widths --help)"},
        AnalysisFailure{"WidthsMissingFile", {"widths", "none.bin"}, 1, "none.bin: No such file or directory"},
        AnalysisFailure{"FindWithoutFile", {"find", "--json"}, 2, "FILE is required (see quarrow-cli find --help)"},
        AnalysisFailure{"OffsetWithoutDigit", {"widths", "in.bin", "--offset", "zz"}, 2,
                        "--offset: \"zz\" has no hexadecimal digit, so the viewer's Go to would ignore it"
                        " (see quarrow-cli widths --help)"},
        AnalysisFailure{"OffsetAtEnd", {"widths", "in.bin", "--offset", "3E8"}, 1,
                        "--offset 0003E8h is at or past the end of in.bin (1000 bytes), where the viewer draws "
                        "nothing"},
        AnalysisFailure{"NegativeOffset", {"widths", "in.bin", "--offset", "-1"}, 1,
                        "--offset FFFFFFFFh is at or past the end of in.bin (1000 bytes), where the viewer draws "
                        "nothing"},
        AnalysisFailure{"NoTop", {"widths", "in.bin", "--top", "0"}, 2,
                        "--top: \"0\" is not a whole number of 1 or more (see quarrow-cli widths --help)"},
        AnalysisFailure{"LengthNotANumber", {"widths", "in.bin", "--length", "4k"}, 2,
                        "--length: \"4k\" is not a whole number of 1 or more (see quarrow-cli widths --help)"},
        AnalysisFailure{"NoMinLength", {"find", "in.bin", "--min-length", "0"}, 2,
                        "--min-length: \"0\" is not a whole number of 1 or more (see quarrow-cli find --help)"},
        AnalysisFailure{"ExplainPastEnd", {"find", "in.bin", "--explain", "3E8"}, 1,
                        "--explain 0003E8h is at or past the end of in.bin (1000 bytes)"},
        AnalysisFailure{"ExplainWithoutDigit", {"find", "in.bin", "--explain", "zz"}, 2,
                        "--explain: \"zz\" has no hexadecimal digit, so the viewer's Go to would ignore it"
                        " (see quarrow-cli find --help)"}),
    [](const testing::TestParamInfo<AnalysisFailure>& info) { return info.param.name; });

}

namespace {

// A real console font, glyph after glyph and row by row, as its PSF file stores it after a
// four-byte header (without the file's table of characters, which is no graphic).
std::vector<uint8_t> ConsoleFontGlyphs()
{
    const char* const path = "/usr/share/consolefonts/Lat15-Fixed16.psf.gz";
    std::vector<uint8_t> bytes;
    // Errors from gzip are thrown away: if the font is not installed, no bytes arrive, and the
    // size check below turns that into an empty result.
    if (FILE* in = popen((std::string("gzip -dc ") + path + " 2>/dev/null").c_str(), "r")) {
        // An int, because as a char the byte 0xFF could not be told from EOF.
        for (int c; (c = std::fgetc(in)) != EOF;)
            bytes.push_back(static_cast<uint8_t>(c));
        pclose(in);
    }
    constexpr size_t HEADER = 4, GLYPHS = 256, GLYPH_BYTES = 16;
    // Needs 4 + 256 * 16 = 4100 bytes; whatever follows them is dropped.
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
    // 8192 bytes are 2000 in hexadecimal, the offset given to widths below, so the glyphs start
    // right after this noise.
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
    // Bytes of the glyphs that the regions cover, added up because find may report the font in
    // several pieces.
    int64_t covered = 0;
    for (const std::string& line : Lines(find.out)) {
        const nlohmann::json region = nlohmann::json::parse(line);
        // Holds for every region listed, so one found in the noise would have to pass as a font of
        // width 1 too.
        EXPECT_EQ(region["layout"], "row") << line;
        EXPECT_EQ(region["width"], 1) << line;
        EXPECT_EQ(region["kind"], "font") << line;
        const int64_t offset = region["offset"].get<int64_t>(), length = region["length"].get<int64_t>();
        const int64_t begin = std::max<int64_t>(offset, 8192);
        const int64_t end = std::min<int64_t>(offset + length, 8192 + static_cast<int64_t>(glyphs.size()));
        // A region wholly outside the glyphs has its end before its begin and adds 0.
        covered += std::max<int64_t>(end - begin, 0);
    }
    // At least half of the 4096 bytes of glyphs must be covered, which also fails the test if find
    // lists nothing.
    EXPECT_GE(2 * covered, static_cast<int64_t>(glyphs.size()));
}

// Only the regions read in the layout asked for are listed.
TEST_F(AnalysisCommands, FindListsOneLayoutWhenAsked)
{
    const CliRun byte = RunCli({"find", "dump.bin", "--layout", "byte"}, folder);
    EXPECT_EQ(byte.status, 0);
    // The heading and the picture, as without --layout.
    EXPECT_EQ(Lines(byte.out).size(), 2u) << byte.out;
    const CliRun rows = RunCli({"find", "dump.bin", "--layout", "row-lsb"}, folder);
    EXPECT_EQ(rows.status, 0);
    EXPECT_EQ(rows.out, "");
}
