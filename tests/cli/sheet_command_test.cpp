/*
 * Runs the sheet command on a random dump and checks its exit status, its messages, the names in
 * the output folder and the pages themselves. Each case keeps view options, which go to both sheet
 * and page, apart from range options, which go to sheet only. The page command is then run once
 * per expected offset as the reference, and its picture must equal the sheet's page for that
 * offset.
 */
#include "cli_run.h"

#include "dump_fixture.h"

#include <cstdio>

namespace fs = std::filesystem;

namespace {

// The expected offsets and the byte count in the FromPastTheEnd message both depend on this size.
constexpr size_t DUMP_SIZE = 100000;

struct SheetCase {
    const char* name;
    std::vector<std::string> view;
    std::vector<std::string> range;
    std::vector<uint32_t> offsets;
    const char* err;
};

// format must hold a single conversion for an unsigned int; snprintf cuts the text at 31
// characters.
std::string HexText(const char* format, uint32_t offset)
{
    char text[32];
    std::snprintf(text, sizeof text, format, offset);
    return text;
}

std::string PageName(uint32_t offset)
{
    return HexText("page-%08X.png", offset);
}

class Sheets : public CliTest, public testing::WithParamInterface<SheetCase> {};

TEST_P(Sheets, HoldThePagesAsPageDownStepsAndTheirIndex)
{
    const SheetCase& c = GetParam();
    WriteBytes(folder / "in.bin", RandomBytes(DUMP_SIZE, 9));
    std::vector<std::string> args = {"sheet", "in.bin", "-o", "out"};
    args.insert(args.end(), c.view.begin(), c.view.end());
    args.insert(args.end(), c.range.begin(), c.range.end());

    const CliRun run = RunCli(args, folder);

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    // Must come before the page runs below, which add page.png to this folder.
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"in.bin", "out"}));
    std::vector<std::string> names = {"index.html", "map.png"};
    for (const uint32_t offset : c.offsets)
        names.push_back(PageName(offset));
    EXPECT_EQ(FolderNames(folder / "out"), names);
    // Every page is the picture that page writes for the same view.
    for (const uint32_t offset : c.offsets) {
        std::vector<std::string> page = {"page", "in.bin", "-o", "page.png", "--offset", HexText("%X", offset)};
        page.insert(page.end(), c.view.begin(), c.view.end());
        const CliRun paged = RunCli(page, folder);
        // Stops on failure, as the comparison would otherwise read the page.png left by the
        // previous offset.
        ASSERT_EQ(paged.status, 0) << paged.err;
        EXPECT_EQ(ReadText(folder / "out" / PageName(offset)), ReadText(folder / "page.png")) << PageName(offset);
    }
}

const char* const NO_WHOLE_COLUMN = "quarrow-cli: note: at width 700 a page holds no whole column, so the sheet "
                                    "steps by one column (38500 bytes) where Page Down would not move\n";

// With no width given, a step is 0x7BC0 = 31680 = 9 columns * 64 bytes * 55 rows, and a fifth page
// would start at 126720, past the dump. PackedWidthOne also counts 55 rows a column: 124 * 55 =
// 6820, and --to 4000 (hex, 16384) shuts out 20460. In RowLsbWithoutWholeColumn the dump ends
// before --to, so 105600 is not a page.
INSTANTIATE_TEST_SUITE_P(SheetCommand, Sheets, testing::Values(
    SheetCase{"WholeDump", {}, {}, {0, 0x7BC0, 0xF780, 0x17340}, ""},
    SheetCase{"OneJobScaledTwo", {"--scale", "2"}, {"--jobs", "1"}, {0, 0x7BC0, 0xF780, 0x17340}, ""},
    SheetCase{"FromAndTo", {"--width", "63"}, {"--from", "100", "--to", "7CC1"}, {0x100, 0x100 + 9 * 63 * 55}, ""},
    SheetCase{"PackedWidthOne", {"--layout", "packed", "--width", "1"}, {"--to", "4000"}, {0, 124 * 55, 2 * 124 * 55},
              ""},
    SheetCase{"FromPastTheEnd", {}, {"--from", "20000"}, {0x20000},
              "quarrow-cli: note: --from 020000h is at or past the end of in.bin (100000 bytes), where the viewer "
              "draws nothing; the page is blank\n"},
    SheetCase{"WidthWithoutWholeColumn", {"--width", "700"}, {}, {0, 38500, 77000}, NO_WHOLE_COLUMN},
    // 31 whole columns of 16 pixels and 440 rows of two bytes.
    SheetCase{"RowByTheBytesAPageShows", {"--layout", "row", "--width", "2", "--invert"}, {},
              {0, 27280, 2 * 27280, 3 * 27280}, ""},
    SheetCase{"RowLsbWithoutWholeColumn", {"--layout", "row-lsb", "--width", "80"}, {"--to", "20000"},
              {0, 35200, 70400},
              "quarrow-cli: note: at width 80 a page holds no whole column, so the sheet steps by one column "
              "(35200 bytes) where Page Down would not move\n"}
), [](const testing::TestParamInfo<SheetCase>& info) { return info.param.name; });

}
