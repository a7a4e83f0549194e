/*
 * Checks what quarrow-cli says and returns when it is given a wrong command line or unusable
 * files, and what its help and version print. Most of the checks are rows of a table: each
 * FailureCase goes through one parameterized test, which fills a folder, runs the program there
 * and compares status, messages and folder listing. Two lists feed that test, the second one for
 * extract and put. Messages are compared word for word, so rewording one in the program means
 * changing its row here. Many rows also depend on the exact sizes of the files the test creates,
 * so these must change together.
 */
#include "cli_run.h"

#include "dump_fixture.h"

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// One wrong run and its expected end. The message leaves out the leading "quarrow-cli: " and the
// final newline, which the test adds. The name becomes part of the test's name, so it must be
// unique within its list and hold only characters that GoogleTest accepts there.
struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
};

// Every run is in a folder holding only in.bin (a small dump), big.bin (one byte longer than
// the viewer shows, sparse), a folder dir/ and a full folder full/; for put, link.bin (a link to
// in.bin), pictures of 16 x 8 and 16 x 9 black pixels and mid.bin (17 MiB, sparse).
class Failures : public CliTest, public testing::WithParamInterface<FailureCase> {};

// Runs once for each row of both lists. The files are the same whatever the row, so a new row can
// use them without setup of its own, but a file added or resized here is seen by all rows.
TEST_P(Failures, SayWhatIsWrongOnOneLineAndLeaveNothingBehind)
{
    const FailureCase& c = GetParam();
    // The length matters more than the content: 1000 bytes is 3E8h, and the rows about running
    // past the end pick offsets just below it.
    WriteBytes(folder / "in.bin", RandomBytes(1000, 1));
    std::ofstream(folder / "big.bin").close();
    // 2^31 is 2147483648, one more than the 2147483647 bytes allowed. The shift needs the 64-bit
    // type, since the result does not fit a 32-bit int.
    fs::resize_file(folder / "big.bin", uint64_t{1} << 31);
    fs::create_directory(folder / "dir");
    fs::create_directory(folder / "full");
    // An empty file is enough to make the folder count as not empty.
    WriteBytes(folder / "full" / "kept.txt", {});
    // The target is relative to the link's own folder, so it resolves to the in.bin beside it.
    fs::create_symlink("in.bin", folder / "link.bin");
    for (const int rows : {8, 9}) {
        // A binary PBM: the header gives 16 columns and the rows as one character, so this works
        // only for row counts up to 9. Each row takes 16 / 8 = 2 bytes, which makes 16 bytes for 8
        // rows and 18 for 9, and a set bit is a black pixel.
        std::vector<uint8_t> pbm = {'P', '4', '\n', '1', '6', ' ', static_cast<uint8_t>('0' + rows), '\n'};
        pbm.resize(pbm.size() + 2 * rows, 0xFF);
        WriteBytes(folder / ("p16x" + std::to_string(rows) + ".pbm"), pbm);
    }
    std::ofstream(folder / "mid.bin").close();
    // 17 MiB reaches past offset 1000000h (16 MiB), so a picture put there fits the file and only
    // the patch is out of reach.
    fs::resize_file(folder / "mid.bin", 17 << 20);
    // Listed after the last file is made and before the run, so a file left behind by the run
    // shows up as a difference. The captured run.out and run.err are gone again by the second
    // listing.
    const std::vector<std::string> before = FolderNames(folder);

    const CliRun run = RunCli(c.args, folder);

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    std::string err = run.err;
    // Windows names the folders of a path with its own separator.
    if (CliRunsOnWindows())
        std::replace(err.begin(), err.end(), '\\', '/');
    // Comparing the whole text also proves that nothing else was printed, such as a second line or
    // a usage summary.
    EXPECT_EQ(err, "quarrow-cli: " + std::string(c.message) + "\n");
    EXPECT_EQ(FolderNames(folder), before);
    // The listing of the test folder does not look into its subfolders, so full/ needs a check of
    // its own.
    EXPECT_EQ(FolderNames(folder / "full"), std::vector<std::string>{"kept.txt"});
}

// In this list status 2 is a wrong command line and 1 is trouble with a file or folder. Some rows
// pin down finer rules: a mistyped option is reported ahead of the missing --output; equal bounds
// are refused, with 100 and 0x100 both read as 000100h; and --from -1 is taken as FFFFFFFFh, so it
// lies above --to 10 instead of below it. The function at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(CommandLine, Failures, testing::Values(
    FailureCase{"NoCommand", {}, 2, "a command is needed: page, sheet, widths, find, extract or put (see quarrow-cli --help)"},
    FailureCase{"UnknownCommand", {"pages", "in.bin"}, 2,
                "pages is not a quarrow-cli command; did you mean page? (see quarrow-cli --help)"},
    FailureCase{"CommandFarFromAny", {"paint", "in.bin"}, 2, "paint is not a quarrow-cli command (see quarrow-cli --help)"},
    FailureCase{"MistypedOption", {"sheet", "in.bin", "--form", "10", "-o", "out"}, 2,
                "--form is not an option of sheet; did you mean --from? (see quarrow-cli sheet --help)"},
    FailureCase{"MistypedOptionBeforeAMissingOne", {"page", "in.bin", "--Widht=3"}, 2,
                "--Widht=3 is not an option of page; did you mean --width? (see quarrow-cli page --help)"},
    FailureCase{"OptionOfOtherCommands", {"page", "in.bin", "--json", "-o", "a.png"}, 2,
                "--json is not an option of page; widths, find and put take it (see quarrow-cli page --help)"},
    FailureCase{"OptionNamedAsACommand", {"help"}, 2,
                "help is not a quarrow-cli command; did you mean --help? (see quarrow-cli --help)"},
    FailureCase{"OptionGivenTwice", {"page", "in.bin", "-o", "a.png", "--output", "b.png"}, 2,
                "--output is given more than once (see quarrow-cli page --help)"},
    FailureCase{"ArgumentTooMany", {"page", "in.bin", "in.bin", "-o", "a.png"}, 2,
                "in.bin is one argument too many for page (see quarrow-cli page --help)"},
    FailureCase{"OptionWithoutValue", {"page", "in.bin", "-o"}, 2, "--output needs a value (see quarrow-cli page --help)"},
    FailureCase{"NoOutput", {"page", "in.bin"}, 2, "--output is required (see quarrow-cli page --help)"},
    FailureCase{"OffsetWithoutDigit", {"page", "in.bin", "--offset", "zz", "-o", "a.png"}, 2,
                "--offset: \"zz\" has no hexadecimal digit, so the viewer's Go to would ignore it"
                " (see quarrow-cli page --help)"},
    FailureCase{"BlankOffset", {"page", "in.bin", "--offset", " ", "-o", "a.png"}, 2,
                "--offset: \" \" has no hexadecimal digit, so the viewer's Go to would ignore it"
                " (see quarrow-cli page --help)"},
    FailureCase{"WidthZero", {"page", "in.bin", "--width", "0", "-o", "a.png"}, 2,
                "--width: \"0\" is not a decimal width of 1 or more, so the viewer's Width would ignore it"
                " (see quarrow-cli page --help)"},
    FailureCase{"NegativeWidth", {"page", "in.bin", "--width=-3", "-o", "a.png"}, 2,
                "--width: \"-3\" is not a decimal width of 1 or more, so the viewer's Width would ignore it"
                " (see quarrow-cli page --help)"},
    FailureCase{"HexWidth", {"page", "in.bin", "--width", "x40", "-o", "a.png"}, 2,
                "--width: \"x40\" is not a decimal width of 1 or more, so the viewer's Width would ignore it"
                " (see quarrow-cli page --help)"},
    FailureCase{"ScaleAboveSixteen", {"page", "in.bin", "--scale", "17", "-o", "a.png"}, 2,
                "--scale: \"17\" is not a whole number from 1 to 16 (see quarrow-cli page --help)"},
    FailureCase{"ScaleNotANumber", {"page", "in.bin", "--scale", "two", "-o", "a.png"}, 2,
                "--scale: \"two\" is not a whole number from 1 to 16 (see quarrow-cli page --help)"},
    FailureCase{"NoJobs", {"sheet", "in.bin", "--jobs", "0", "-o", "out"}, 2,
                "--jobs: \"0\" is not a whole number from 1 to 1024 (see quarrow-cli sheet --help)"},
    FailureCase{"SheetFromAtTo", {"sheet", "in.bin", "--from", "100", "--to", "0x100", "-o", "out"}, 2,
                "--from 000100h is not below --to 000100h, so no page starts between them"
                " (see quarrow-cli sheet --help)"},
    FailureCase{"SheetFromPastTo", {"sheet", "in.bin", "--from", "-1", "--to", "10", "-o", "out"}, 2,
                "--from FFFFFFFFh is not below --to 000010h, so no page starts between them"
                " (see quarrow-cli sheet --help)"},
    FailureCase{"MissingFile", {"page", "none.bin", "-o", "a.png"}, 1, "none.bin: No such file or directory"},
    FailureCase{"Directory", {"sheet", "dir", "-o", "out"}, 1, "dir: is a directory, not a dump"},
    FailureCase{"TooLong", {"page", "big.bin", "-o", "a.png"}, 1,
                "big.bin: 2147483648 bytes is longer than the viewer shows (2147483647 bytes at most)"},
    FailureCase{"OutputInMissingFolder", {"page", "in.bin", "-o", "none/a.png"}, 1,
                "none/a.png: No such file or directory"},
    FailureCase{"OutputIsAFolder", {"page", "in.bin", "-o", "dir"}, 1, "dir: Is a directory"},
    FailureCase{"SheetIntoFullFolder", {"sheet", "in.bin", "-o", "full"}, 1,
                "full: exists and is not empty; choose a new folder"},
    FailureCase{"SheetOverAFile", {"sheet", "in.bin", "-o", "in.bin"}, 1, "in.bin: exists and is not a folder"},
    FailureCase{"SheetInMissingFolder", {"sheet", "in.bin", "-o", "none/out"}, 1,
                "none/out: No such file or directory"}
), [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Help and version are successful runs that print to standard output. For help only a few
// fragments are looked for, so the text around them may change freely; a failure prints the full
// help.
TEST_F(CliTest, HelpShowsExamplesAndTheExitStatuses)
{
    const CliRun top = RunCli({"--help"}, folder);
    EXPECT_EQ(top.status, 0);
    EXPECT_NE(top.out.find("quarrow-cli sheet samples/demo.fls -o demo-sheet"), std::string::npos) << top.out;
    EXPECT_NE(top.out.find("Exit status: 0 done; 1 a file"), std::string::npos) << top.out;
    for (const char* command : {"page", "sheet"}) {
        const CliRun help = RunCli({command, "--help"}, folder);
        EXPECT_EQ(help.status, 0);
        // The fragment spans the line break, so the first example under the heading has to be one
        // for this very command.
        EXPECT_NE(help.out.find(std::string("Examples:\n  quarrow-cli ") + command), std::string::npos) << help.out;
    }
    const CliRun version = RunCli({"--version"}, folder);
    EXPECT_EQ(version.status, 0);
    // The version macro is joined to the literals around it, so it must itself be a string
    // literal.
    EXPECT_EQ(version.out, "quarrow-cli " QUARROW_VERSION "\n");
}


// Gives the arguments of a put that is right except for what the caller adds, so a row using it
// fails for its output names alone. The common words go in front: {"-o", "in.bin"} ends up after
// --from p16x8.pbm.
std::vector<std::string> PutPicture(std::vector<std::string> more)
{
    const std::vector<std::string> put = {"put", "in.bin", "--width", "16", "--from", "p16x8.pbm"};
    more.insert(more.begin(), put.begin(), put.end());
    return more;
}

// Offsets are hexadecimal and lengths decimal. 3D0h is 976, and 976 + 32 = 1008 passes the 1000
// bytes of in.bin; 3E0h is 992, and 992 + 40 = 1032 does too. 100 bytes hold six glyphs of 16 with
// 4 left over, while 330 is ten glyphs of 33, so there only the PSF width is refused. IPS offsets
// have 24 bits, so 1000000h is the first one out of reach. The link and the ./ spellings show that
// outputs are matched by the file they lead to, not by their text.
INSTANTIATE_TEST_SUITE_P(
    ExtractAndPut, Failures,
    testing::Values(
        FailureCase{"WrongWidth",
                   {"put", "in.bin", "--width", "15", "--from", "p16x8.pbm", "-o", "new.bin"},
                   1,
                   "p16x8.pbm is 16 x 8 pixels, but a row at width 15 in the byte layout is 15 pixels"},
        FailureCase{"RowsPastTheEnd",
                   {"put", "in.bin", "--offset", "3D0", "--width", "16", "--from", "p16x9.pbm", "-o", "new.bin"},
                   1,
                   "p16x9.pbm is 16 x 9 pixels: its rows take 32 bytes from 0003D0h, past the end of in.bin (1000 "
                   "bytes)"},
        FailureCase{"OutputIsTheInput", PutPicture({"-o", "in.bin"}), 1,
                   "in.bin: is the file being read (in.bin); choose another name"},
        FailureCase{"OutputIsALinkToTheInput", PutPicture({"-o", "link.bin"}), 1,
                   "link.bin: is the file being read (in.bin); choose another name"},
        FailureCase{"PatchIsTheInput", PutPicture({"-o", "new.bin", "--ips", "./in.bin"}), 1,
                   "./in.bin: is the file being read (in.bin); choose another name"},
        FailureCase{"PatchIsTheCopy", PutPicture({"-o", "new.bin", "--ips", "./new.bin"}), 2,
                   "--ips names the file that -o writes; give each output a name of its own"},
        FailureCase{"PatchPast16MiB",
                   {"put", "mid.bin", "--offset", "1000000", "--width", "16", "--from", "p16x8.pbm", "-o", "new.bin",
                    "--ips", "new.ips"},
                   1,
                   "the change at 1000000h lies past 16 MiB, where IPS patches cannot reach; leave out --ips"},
        FailureCase{"NotAPicture",
                   {"put", "in.bin", "--width", "16", "--from", "in.bin", "-o", "new.bin"},
                   1,
                   "in.bin is neither a PNG nor a PBM picture"},
        FailureCase{"GlyphsThatDoNotDivideTheRegion",
                   {"extract", "in.bin", "--length", "100", "--glyph", "8x16", "-o", "font.bdf"},
                   2,
                   "a glyph of 8x16 takes 16 bytes in the byte layout, which does not divide the region's 100 bytes"},
        FailureCase{"PsfGlyphsTooWide",
                   {"extract", "in.bin", "--length", "330", "--glyph", "33x8", "-o", "font.psf"},
                   2,
                   "PSF holds glyphs up to 32 pixels wide, not 33x8"},
        FailureCase{"RegionPastTheEnd",
                   {"extract", "in.bin", "--offset", "3E0", "--length", "40", "-o", "region.png"},
                   1,
                   "the region of 40 bytes from 0003E0h runs past the end of in.bin (1000 bytes)"},
        FailureCase{"UnknownFormat",
                   {"extract", "in.bin", "--length", "40", "-o", "region.gif"},
                   2,
                   "region.gif: .gif is not a format extract writes; name it .png, .pbm, .xbm, .c, .h, .bdf or .psf, "
                   "or give --format"},
        FailureCase{"FoundWithARegion", {"extract", "in.bin", "--found", "--width", "8", "-o", "new"}, 2,
                   "--found takes the regions find reports, not --width (see quarrow-cli extract --help)"},
        FailureCase{"ExtractWithoutLength", {"extract", "in.bin", "-o", "region.png"}, 2,
                   "extract needs --length, or --found (see quarrow-cli extract --help)"},
        FailureCase{"FoundIntoAFullFolder", {"extract", "in.bin", "--found", "-o", "full"}, 1,
                   "full: exists and is not empty; choose a new folder"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}

// Names outside the five layouts, and numbers other than the viewer's 0 and 1, are a wrong
// command line in every command, with nothing written.
TEST_F(CliTest, UnknownLayoutsAreRefusedInEveryCommand)
{
    WriteBytes(folder / "in.bin", RandomBytes(1000, 1));
    // Each command line is complete apart from its layout, so nothing else can be the reason for
    // refusal. "Row" shows that case matters, and "-1", "2", "4" and "5" that no number but 0 and
    // 1 is taken.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"page", "in.bin", "-o", "a.png"}, "wide"}, {{"page", "in.bin", "-o", "a.png"}, "-1"},
        {{"page", "in.bin", "-o", "a.png"}, "5"},    {{"sheet", "in.bin", "-o", "out"}, "2"},
        {{"widths", "in.bin"}, "4"},                 {{"find", "in.bin"}, "Row"},
    };
    // The pair is copied, as the cases are const and the option is added to args.
    for (auto [args, text] : cases) {
        args.push_back("--layout=" + text);
        const CliRun run = RunCli(args, folder);
        EXPECT_EQ(run.status, 2) << text;
        EXPECT_EQ(run.out, "");
        // The option went to the end, so args.front() is still the command whose help the message
        // points to.
        EXPECT_EQ(run.err, "quarrow-cli: --layout: \"" + text +
                               "\" is not a layout: byte, packed, byte-msb, row or row-lsb (0 and 1 are byte and "
                               "packed) (see quarrow-cli " + args.front() + " --help)\n");
        // All cases share one folder, so this has to hold after each run; a leftover would
        // otherwise be blamed on a later case.
        EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"in.bin"}));
    }
}
