/*
 * Checks what the viewer window shows against what the painter asked for, and the bitmap binding
 * against plain SetPixelV drawing. The window tests put a dump into the shared dumpBuffer and a
 * view into the shared viewState, force a repaint and capture the client area. That capture is
 * held against a recorded run of the painter or against a second capture. Since painting reads
 * both globals, they have to be set before the repaint. The BitmapPaintTarget test needs no
 * window: it draws on two memory pictures and compares them.
 */
#include "viewer_window.h"

#include "app_state.h"
#include "dump_fixture.h"
#include "main_window.h"
#include "paint_target.h"
#include "recording_target.h"
#include "reference_paint.h"
#include "resource.h"

#include <algorithm>

namespace {

// Replaces the shared dump without touching the disk. The path matters all the same, because the
// status lines in PAINT_CASES spell it out.
void PutDump(const std::vector<uint8_t>& bytes)
{
    dumpBuffer = MakeDump(bytes, "C:\\dumps\\page.fls");
}

// Follows Inside, so the right and bottom edges of a rectangle do not belong to it, just as GDI
// treats an invalid rectangle.
bool InsideAny(const std::vector<RECT>& rects, int32_t x, int32_t y)
{
    return std::any_of(rects.begin(), rects.end(), [&](const RECT& rc) { return Inside(ToPixelRect(rc), x, y); });
}

// Returns a count, so that a failing test prints one number and not two whole pictures. A
// difference in size is reported as a failure of its own; the loop then stops at the end of the
// shorter picture, so it never reads past either one.
int CountDifferences(const Picture& a, const Picture& b)
{
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    int nDifferent = 0;
    for (size_t i = 0; i < std::min(a.pixels.size(), b.pixels.size()); ++i) {
        nDifferent += a.pixels[i] != b.pixels[i];
    }
    return nDifferent;
}

// Lets another window procedure serve the window for the length of a scope. The destructor puts
// back ViewerWndProc itself, not whatever was installed before, so the window is expected to be
// running ViewerWndProc on entry.
class Binding {
public:
    Binding(HWND hWnd, WNDPROC lpfnWndProc) : hWnd(hWnd)
    {
        SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(lpfnWndProc));
    }
    ~Binding() { SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ViewerWndProc)); }
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

private:
    HWND hWnd;
};

// One view of the dump, with the exact status line the window must draw for it.
struct PaintCase {
    const char* name;
    ViewState view;
    const char* status;
};

// Random bytes: about every second pixel of a page is black.
const std::vector<uint8_t> DUMP = RandomBytes(40000, 7);

// The offset is printed with at least six hex digits: 30000 is 7530h and comes out as 007530h,
// while -1 fills all 32 bits and takes eight digits, FFFFFFFFh. With 40000 bytes in the dump,
// offset 30000 leaves 10000 to show.
const PaintCase PAINT_CASES[] = {
    {"bytes from offset 0", {0, 64, LAYOUT_BYTE, 8}, "File: C:\\dumps\\page.fls  Offset: 000000h Width:64"},
    {"packed", {0, 64, LAYOUT_PACKED, 8}, "File: C:\\dumps\\page.fls  Offset: 000000h Width:64"},
    {"width 1", {0, 1, LAYOUT_BYTE, 8}, "File: C:\\dumps\\page.fls  Offset: 000000h Width:1"},
    {"odd packed width", {0, 33, LAYOUT_PACKED, 8}, "File: C:\\dumps\\page.fls  Offset: 000000h Width:33"},
    {"width 700, past the client area", {0, 700, LAYOUT_BYTE, 8}, "File: C:\\dumps\\page.fls  Offset: 000000h Width:700"},
    {"last, partly filled page", {30000, 64, LAYOUT_BYTE, 8}, "File: C:\\dumps\\page.fls  Offset: 007530h Width:64"},
    {"negative offset", {-1, 64, LAYOUT_BYTE, 8}, "File: C:\\dumps\\page.fls  Offset: FFFFFFFFh Width:64"},
    {"layout 2", {0, 64, 2, 8}, "File: C:\\dumps\\page.fls  Offset: 000000h Width:64"},
};

// A memory device context holding a picture in the window colour, for a binding to draw on.
class MemoryPicture {
public:
    MemoryPicture(int32_t width, int32_t height) : width(width), height(height)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = width;
        // A negative height makes the bitmap top-down, so row 0 is the top row as it is on the
        // window.
        bmi.bmiHeader.biHeight = -height;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        hdc = CreateCompatibleDC(nullptr);
        // The bits are only read back through GetPixel, so the pointer to them is not asked for.
        hbm = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, nullptr, nullptr, 0);
        hOld = SelectObject(hdc, hbm);
        // Both pictures must start from the same known background; the test also counts every
        // pixel that differs from this colour as ink.
        RECT rc = {0, 0, width, height};
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
    }
    ~MemoryPicture()
    {
        // GDI does not delete a bitmap that is still selected into a device context, so the old
        // one goes back in first.
        SelectObject(hdc, hOld);
        DeleteObject(hbm);
        DeleteDC(hdc);
    }
    MemoryPicture(const MemoryPicture&) = delete;
    MemoryPicture& operator=(const MemoryPicture&) = delete;

    // Lists the pixels row by row, so the one at x, y has the index y * width + x.
    std::vector<COLORREF> Pixels() const
    {
        // GDI may hold drawing calls back in a batch; the flush finishes them before anything is
        // read.
        GdiFlush();
        std::vector<COLORREF> pixels;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                pixels.push_back(GetPixel(hdc, x, y));
            }
        }
        return pixels;
    }

    // Public, since the bindings under test draw straight on it.
    HDC hdc;

private:
    int32_t width;
    int32_t height;
    HBITMAP hbm;
    HGDIOBJ hOld;
};

}  // namespace

TEST_F(ViewerWindowTest, ShowsOnlyThePromptBeforeAFileIsOpened)
{
    // SetUp has reset dumpBuffer, so there is no dump here and the prompt must be the only text.
    Painted painted = PaintWholeClient(hWnd);

    ASSERT_EQ(painted.texts.size(), 1u);
    EXPECT_EQ(painted.texts[0].text, "Open a flash file!");
    ExpectPictureOfCalls(painted, RecordPaint(hWnd));
}

TEST_F(ViewerWindowTest, ShowsTheBlackPixelsThePainterSetsAndTheStatusLine)
{
    PutDump(DUMP);
    for (const PaintCase& c : PAINT_CASES) {
        SCOPED_TRACE(c.name);
        viewState = c.view;
        Painted painted = PaintWholeClient(hWnd);
        ASSERT_EQ(painted.texts.size(), 1u);
        EXPECT_EQ(painted.texts[0].text, c.status);
        // RecordPaint runs the painter again with the same viewState and dump, so its calls
        // describe exactly the picture just captured.
        ExpectPictureOfCalls(painted, RecordPaint(hWnd));
    }
}

TEST_F(ViewerWindowTest, BitmapBindingShowsWhatSetPixelVShows)
{
    PutDump(DUMP);
    for (const PaintCase& c : PAINT_CASES) {
        SCOPED_TRACE(c.name);
        viewState = c.view;
        // Taken before the procedure is swapped, so this one comes from the bitmap binding. The
        // swap below ends with each pass of the loop, which gives the next case the bitmap binding
        // again.
        Picture bitmap = PaintWholeClient(hWnd).picture;
        Binding reference(hWnd, PixelPaintWndProc);
        EXPECT_EQ(CountDifferences(bitmap, PaintWholeClient(hWnd).picture), 0);
    }
}

// The painter draws its texts last, but the binding must neither depend on it nor slow down.
TEST(BitmapPaintTarget, PixelsSetAfterATextAppearOnTopOfItAsWithSetPixelV)
{
    const RECT rcArea = {0, 0, 80, 40};
    const PixelRect rcText = {0, 4, 80, 24};
    // The pixels fall above, on and below the text: row 2 lies over the rectangle's top at 4, row
    // 10 crosses it, and row 30 lies under its bottom at 24. The line at row 10 comes after the
    // text and must cover it.
    const auto draw = [&](PaintTarget& target) {
        target.SetBlackPixel(70, 2);
        target.DrawCenteredText("Wide", rcText);
        for (int32_t x = 0; x < 80; ++x) {
            target.SetBlackPixel(x, 10);
        }
        target.SetBlackPixel(5, 30);
    };
    // This test has no fixture to install the recorders, and without them SetPixelVCount would
    // stay at 0 whatever the binding did.
    RecordSystemCalls();
    MemoryPicture bitmap(80, 40);
    SetPixelVCount() = 0;
    {
        // The inner block ends the target's life before the count and the pixels are read, so
        // anything it still draws on destruction is included.
        BitmapPaintTarget target(bitmap.hdc, rcArea);
        draw(target);
    }
    EXPECT_EQ(SetPixelVCount(), 0) << "pixels went one by one";
    MemoryPicture reference(80, 40);
    PixelPaintTarget target(reference.hdc);
    draw(target);

    const std::vector<COLORREF> pixels = bitmap.Pixels();
    EXPECT_EQ(pixels, reference.Pixels());
    for (auto [x, y] : {std::pair{70, 2}, std::pair{40, 10}, std::pair{5, 30}}) {
        // For 40, 10 the index is 10 * 80 + 40 = 840.
        EXPECT_EQ(pixels[static_cast<size_t>(y) * 80 + x], RGB(0, 0, 0)) << x << ", " << y;
    }
    // The text's ink, wherever the font puts it, outside the line drawn over it.
    const COLORREF crWindow = GetSysColor(COLOR_WINDOW);
    // Row 10 is left out because the black line would count as ink even if the text had vanished.
    int nInk = 0;
    for (int32_t y = rcText.top; y < rcText.bottom; ++y) {
        if (y != 10) {
            nInk += static_cast<int>(std::count_if(pixels.begin() + y * 80, pixels.begin() + (y + 1) * 80,
                                                   [&](COLORREF c) { return c != crWindow; }));
        }
    }
    EXPECT_GT(nInk, 0) << "the text is gone";
}

TEST_F(ViewerWindowTest, MinimisingAndRestoringRepaintsTheSamePicture)
{
    PutDump(DUMP);
    const Painted before = PaintWholeClient(hWnd);

    ShowWindow(hWnd, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(hWnd));
    // Cleared between minimising and restoring, so the texts found afterwards can only come from
    // the repaint that the restore caused.
    DrawnTexts().clear();
    ShowWindow(hWnd, SW_RESTORE);
    UpdateWindow(hWnd);

    EXPECT_FALSE(IsIconic(hWnd));
    EXPECT_EQ(DrawnTexts(), before.texts) << "the restored window was not painted afresh";
    EXPECT_EQ(CountDifferences(CaptureClient(hWnd), before.picture), 0);
}

TEST_F(ViewerWindowTest, APartialRepaintChangesOnlyTheInvalidArea)
{
    PutDump(DUMP);
    const ViewState before = {0, 64, LAYOUT_BYTE, 8};
    const ViewState after = {1000, 60, LAYOUT_PACKED, 8};
    // Apart from each other, one across the status line, one over the tenth column.
    const std::vector<RECT> rects = {{100, 50, 260, 170}, {380, 430, 560, 462}, {640, 0, 690, 100}};

    // Two full paints give the pictures from which the expected mixture is put together below.
    viewState = before;
    Picture whole_before = PaintWholeClient(hWnd).picture;
    viewState = after;
    Picture whole_after = PaintWholeClient(hWnd).picture;

    for (WNDPROC lpfnWndProc : {ViewerWndProc, PixelPaintWndProc}) {
        SCOPED_TRACE(lpfnWndProc == ViewerWndProc ? "bitmap binding" : "SetPixelV binding");
        Binding binding(hWnd, lpfnWndProc);
        viewState = before;
        // Fills the window with the old view. After the switch of viewState, only the invalid
        // rectangles may take on the new one.
        PaintWholeClient(hWnd);
        viewState = after;
        for (const RECT& rc : rects) {
            // The rectangles add up to one update region, painted by the single UpdateWindow
            // below. TRUE asks for the background to be erased, without which old black pixels
            // would remain where the new page is blank.
            InvalidateRect(hWnd, &rc, TRUE);
        }
        UpdateWindow(hWnd);
        Picture partial = CaptureClient(hWnd);

        // Starts from the old picture and takes over the new one's pixels inside the rectangles,
        // so both a missed pixel and one painted outside them count as differences.
        Picture expected = whole_before;
        for (int32_t y = 0; y < expected.height; ++y) {
            for (int32_t x = 0; x < expected.width; ++x) {
                if (InsideAny(rects, x, y)) {
                    expected.pixels[static_cast<size_t>(y) * expected.width + x] = whole_after.At(x, y);
                }
            }
        }
        EXPECT_EQ(CountDifferences(partial, expected), 0);
    }
}
