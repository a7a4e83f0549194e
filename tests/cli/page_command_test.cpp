/*
 * Checks the pictures of the page command against the pixels that PaintPage sets for the same
 * view. Each case of Pages gives the view twice, as options for the command and as a ViewState for
 * the painter, and the two must mean the same. Texts compares two runs of the command instead, one
 * with an unusual spelling and one with the plain value. The remaining tests look at fixed pixels
 * near the page's edges and at replacing an existing file.
 */
#include "cli_run.h"

#include "dump_fixture.h"
#include "layout.h"
#include "page_painter.h"
#include "recording_target.h"


namespace {

constexpr uint32_t CLIENT_WIDTH = 684;
constexpr uint32_t CLIENT_HEIGHT = 444;
// 70001 is 11171 in hexadecimal, the first offset past the last byte. The blank page cases spell
// out both numbers, so they have to change along with this one.
constexpr int32_t DUMP_SIZE = 70001;

struct PageCase {
    const char* name;
    // The view as command line options; state below is the same view for the painter.
    std::vector<std::string> view;
    ViewState state;
    uint32_t scale;
    // All that the run may write to standard error. Left out, it means that nothing may be
    // written.
    std::string err = "";
};

ViewState MakeView(int32_t offset, int32_t width, int32_t layout)
{
    // Fields not set here keep the defaults of ViewState.
    ViewState view;
    view.offset = offset;
    view.width = width;
    view.layout = layout;
    return view;
}

// The pixels the painter sets for the view, as the picture shows them: inside the client area
// above the status line.
std::vector<bool> PainterPixels(const std::vector<uint8_t>& bytes, const ViewState& view)
{
    const DumpBuffer dump = MakeDump(bytes);
    RecordingTarget target;
    PaintPage(view, dump, PixelRect{0, 0, 684, 500}, "", target);
    // One entry a pixel, row after row: x = 3, y = 2 is entry 684 * 2 + 3 = 1371. The painter may
    // set pixels outside the client area, and the test below drops them before they become an
    // index.
    std::vector<bool> black(size_t{CLIENT_WIDTH} * CLIENT_HEIGHT);
    for (const auto& [x, y] : target.pixels)
        if (x >= 0 && y >= 0 && x < int32_t{CLIENT_WIDTH} && y < int32_t{CLIENT_HEIGHT})
            black[size_t{CLIENT_WIDTH} * static_cast<uint32_t>(y) + static_cast<uint32_t>(x)] = true;
    return black;
}

class Pages : public CliTest, public testing::WithParamInterface<PageCase> {};

TEST_P(Pages, ShowThePaintersPixelsOnWhiteAtTheirScale)
{
    const PageCase& c = GetParam();
    const std::vector<uint8_t> bytes = RandomBytes(DUMP_SIZE, 5);
    WriteBytes(folder / "in.bin", bytes);
    std::vector<std::string> args = {"page", "in.bin", "-o", "out.png", "--scale", std::to_string(c.scale)};
    args.insert(args.end(), c.view.begin(), c.view.end());

    const CliRun run = RunCli(args, folder);

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    // Also shows that the run leaves no temporary file beside its output.
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"in.bin", "out.png"}));
    const DecodedPng png = DecodePng(folder / "out.png");
    // The sizes have to match before the loop, which derives its index into expected from the
    // picture's coordinates and would read past the end for a larger picture.
    ASSERT_EQ(png.width, CLIENT_WIDTH * c.scale);
    ASSERT_EQ(png.height, CLIENT_HEIGHT * c.scale);
    const std::vector<bool> expected = PainterPixels(bytes, c.state);
    // Differences are counted and reported once, since a picture at scale 16 has over 77 million
    // pixels. Dividing by the scale maps a block back to its source pixel: at scale 3, pixel (4,
    // 7) belongs to (1, 2).
    size_t differing = 0;
    for (uint32_t y = 0; y < png.height; ++y)
        for (uint32_t x = 0; x < png.width; ++x)
            differing += png.IsBlack(x, y) != expected[size_t{CLIENT_WIDTH} * (y / c.scale) + x / c.scale];
    EXPECT_EQ(differing, 0u);
}

// Offsets are typed in hexadecimal and widths in decimal, so "123" stands beside 0x123 but "67"
// beside 67. NearTheEnd starts at byte 69376 and leaves 625 bytes, nine bands of 64 and part of a
// tenth, so the drawing stops within the page.
INSTANTIATE_TEST_SUITE_P(PageCommand, Pages, testing::Values(
    PageCase{"TheViewAfterOpen", {}, MakeView(0, 64, LAYOUT_BYTE), 1},
    PageCase{"OddWidthScaledThree", {"--offset", "123", "--width", "67"}, MakeView(0x123, 67, LAYOUT_BYTE), 3},
    PageCase{"WidthOne", {"--width", "1"}, MakeView(0, 1, LAYOUT_BYTE), 1},
    PageCase{"WidthBeyondTheClientArea", {"--width", "700"}, MakeView(0, 700, LAYOUT_BYTE), 2},
    PageCase{"NearTheEnd", {"--offset", "10F00"}, MakeView(0x10F00, 64, LAYOUT_BYTE), 1},
    PageCase{"Packed", {"--layout", "packed"}, MakeView(0, 64, LAYOUT_PACKED), 1},
    PageCase{"PackedOddWidthNearTheEnd", {"--layout", "1", "--width", "63", "--offset", "10000"},
             MakeView(0x10000, 63, LAYOUT_PACKED), 16},
    PageCase{"LayoutTwo", {"--layout", "2"}, MakeView(0, 64, 2), 1},
    // Rows a pixel tall: a page spans more bytes than in the viewer's layouts, all of which are read.
    PageCase{"RowLayoutSecondColumn", {"--layout", "3", "--width", "64"}, MakeView(0, 64, LAYOUT_ROW), 1},
    PageCase{"AtTheEnd", {"--offset", "11171"}, MakeView(0x11171, 64, LAYOUT_BYTE), 1,
             "quarrow-cli: note: --offset 011171h is at or past the end of in.bin (70001 bytes), where the viewer "
             "draws nothing; the page is blank\n"},
    PageCase{"NegativeOffset", {"--offset", "-1"}, MakeView(-1, 64, LAYOUT_BYTE), 1,
             "quarrow-cli: note: --offset FFFFFFFFh is at or past the end of in.bin (70001 bytes), where the viewer "
             "draws nothing; the page is blank\n"}
), [](const testing::TestParamInfo<PageCase>& info) { return info.param.name; });

// The picture holds what the window shows beyond the 620 x 440 page: the tenth column and the
// packed layout's last row, and no status line.
TEST_F(CliTest, PageHoldsTheTenthColumnAndTheLastPackedRow)
{
    // More bytes than the page can show, all set, so a white pixel is one that the layout leaves
    // free and not one where the dump ran out.
    WriteBytes(folder / "full.bin", std::vector<uint8_t>(100000, 0xFF));
    ASSERT_EQ(RunCli({"page", "full.bin", "-o", "byte.png"}, folder).status, 0);
    ASSERT_EQ(RunCli({"page", "full.bin", "--layout", "packed", "-o", "packed.png"}, folder).status, 0);
    const DecodedPng byte = DecodePng(folder / "byte.png");
    const DecodedPng packed = DecodePng(folder / "packed.png");
    ASSERT_EQ(byte.pixels.size(), size_t{CLIENT_WIDTH} * CLIENT_HEIGHT);
    ASSERT_EQ(packed.pixels.size(), size_t{CLIENT_WIDTH} * CLIENT_HEIGHT);
    // Columns are 64 pixels wide and start 68 apart, so the tenth covers x = 612 to 675 and 676 is
    // white. In the byte layout 55 bands of 8 rows end at row 439; the packed layout goes on to
    // row 443.
    EXPECT_TRUE(byte.IsBlack(612, 0));
    EXPECT_TRUE(byte.IsBlack(675, 439));
    EXPECT_FALSE(byte.IsBlack(676, 0));
    EXPECT_FALSE(byte.IsBlack(0, 440));
    EXPECT_TRUE(packed.IsBlack(0, 443));
    EXPECT_TRUE(packed.IsBlack(675, 443));
}

struct TextCase {
    const char* name;
    // The options under test; meant holds the plain spelling that must give the same picture.
    std::vector<std::string> typed;
    std::vector<std::string> meant;
};

class Texts : public CliTest, public testing::WithParamInterface<TextCase> {};

// A text means what it means in the viewer's Go to and Width boxes.
TEST_P(Texts, MeanWhatTheViewerMakesOfThem)
{
    const TextCase& c = GetParam();
    WriteBytes(folder / "in.bin", RandomBytes(DUMP_SIZE, 6));
    std::vector<std::string> typed = {"page", "in.bin", "-o", "typed.png"};
    typed.insert(typed.end(), c.typed.begin(), c.typed.end());
    std::vector<std::string> meant = {"page", "in.bin", "-o", "meant.png"};
    meant.insert(meant.end(), c.meant.begin(), c.meant.end());

    ASSERT_EQ(RunCli(typed, folder).status, 0);
    ASSERT_EQ(RunCli(meant, folder).status, 0);

    // The files are compared byte for byte, without decoding. This shows only that the two
    // spellings agree; whether a view is drawn correctly is left to Pages.
    EXPECT_EQ(ReadText(folder / "typed.png"), ReadText(folder / "meant.png"));
}

// The offsets are cut to 32 bits: -40 is minus hexadecimal 40 and gives FFFFFFC0, and 100007BC0
// loses its leading 1 and gives 7BC0. Reading stops at the first character that is no digit, so
// "67px" is 67.
INSTANTIATE_TEST_SUITE_P(PageCommand, Texts, testing::Values(
    TextCase{"HexPrefixBlanksAndLowerCase", {"--offset", " \t0x7bc0"}, {"--offset", "7BC0"}},
    TextCase{"DigitsUpToTheFirstOther", {"--offset", "7BC0 h"}, {"--offset", "7BC0"}},
    TextCase{"NegativeOffsetIsItsPattern", {"--offset=-40"}, {"--offset", "FFFFFFC0"}},
    TextCase{"LowThirtyTwoBits", {"--offset", "100007BC0"}, {"--offset", "7BC0"}},
    TextCase{"WidthWithSignAndTail", {"--width", " +67px"}, {"--width", "67"}},
    TextCase{"LayoutNames", {"--layout", "packed"}, {"--layout", "1"}}
), [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST_F(CliTest, PageReplacesAnEarlierPicture)
{
    // The old file is three bytes that are no PNG, so decoding the result proves that it was
    // replaced as a whole.
    WriteBytes(folder / "in.bin", RandomBytes(1000, 7));
    WriteBytes(folder / "out.png", {1, 2, 3});
    ASSERT_EQ(RunCli({"page", "in.bin", "-o", "out.png"}, folder).status, 0);
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"in.bin", "out.png"}));
    EXPECT_EQ(DecodePng(folder / "out.png").width, CLIENT_WIDTH);
}

}
