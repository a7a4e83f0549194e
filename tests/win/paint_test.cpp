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

void PutDump(const std::vector<uint8_t>& bytes)
{
    dumpBuffer = MakeDump(bytes, "C:\\dumps\\page.fls");
}

bool InsideAny(const std::vector<RECT>& rects, int32_t x, int32_t y)
{
    return std::any_of(rects.begin(), rects.end(), [&](const RECT& rc) { return Inside(ToPixelRect(rc), x, y); });
}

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

struct PaintCase {
    const char* name;
    ViewState view;
};

// Random bytes: about every second pixel of a page is black.
const std::vector<uint8_t> DUMP = RandomBytes(40000, 7);

const PaintCase PAINT_CASES[] = {
    {"bytes from offset 0", {0, 64, LAYOUT_BYTE, 8}},
    {"packed", {0, 64, LAYOUT_PACKED, 8}},
    {"width 1", {0, 1, LAYOUT_BYTE, 8}},
    {"odd packed width", {0, 33, LAYOUT_PACKED, 8}},
    {"width 700, past the client area", {0, 700, LAYOUT_BYTE, 8}},
    {"last, partly filled page", {30000, 64, LAYOUT_BYTE, 8}},
    {"negative offset", {-1, 64, LAYOUT_BYTE, 8}},
    {"layout 2", {0, 64, 2, 8}},
};

}  // namespace

TEST_F(ViewerWindowTest, ShowsOnlyThePromptBeforeAFileIsOpened)
{
    Picture picture = PaintWholeClient(hWnd);
    RecordingTarget calls = RecordPaint(hWnd);

    ASSERT_EQ(calls.texts.size(), 1u);
    EXPECT_EQ(calls.texts[0].text, "Open a flash file!");
    ExpectPictureOfCalls(picture, calls);
}

TEST_F(ViewerWindowTest, ShowsTheBlackPixelsThePainterSetsAndTheStatusLine)
{
    PutDump(DUMP);
    for (const PaintCase& c : PAINT_CASES) {
        SCOPED_TRACE(c.name);
        viewState = c.view;
        ExpectPictureOfCalls(PaintWholeClient(hWnd), RecordPaint(hWnd));
    }
}

TEST_F(ViewerWindowTest, BitmapBindingShowsWhatSetPixelVShows)
{
    PutDump(DUMP);
    for (const PaintCase& c : PAINT_CASES) {
        SCOPED_TRACE(c.name);
        viewState = c.view;
        Picture bitmap = PaintWholeClient(hWnd);
        Binding reference(hWnd, PixelPaintWndProc);
        EXPECT_EQ(CountDifferences(bitmap, PaintWholeClient(hWnd)), 0);
    }
}

TEST_F(ViewerWindowTest, APartialRepaintChangesOnlyTheInvalidArea)
{
    PutDump(DUMP);
    const ViewState before = {0, 64, LAYOUT_BYTE, 8};
    const ViewState after = {1000, 60, LAYOUT_PACKED, 8};
    // Apart from each other, one across the status line, one over the tenth column.
    const std::vector<RECT> rects = {{100, 50, 260, 170}, {380, 430, 560, 462}, {640, 0, 690, 100}};

    viewState = before;
    Picture whole_before = PaintWholeClient(hWnd);
    viewState = after;
    Picture whole_after = PaintWholeClient(hWnd);

    for (WNDPROC lpfnWndProc : {ViewerWndProc, PixelPaintWndProc}) {
        SCOPED_TRACE(lpfnWndProc == ViewerWndProc ? "bitmap binding" : "SetPixelV binding");
        Binding binding(hWnd, lpfnWndProc);
        viewState = before;
        PaintWholeClient(hWnd);
        viewState = after;
        for (const RECT& rc : rects) {
            InvalidateRect(hWnd, &rc, TRUE);
        }
        UpdateWindow(hWnd);
        Picture partial = CaptureClient(hWnd);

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
