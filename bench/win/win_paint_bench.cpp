// Times full repaints of the real main window showing a dense random page, an all-set page
// and an empty one, each once with the bitmap binding of the program and once with one
// SetPixelV per black pixel, and prints the median milliseconds per paint and their ratio.

#include "app_state.h"
#include "dump_fixture.h"
#include "main_window.h"
#include "reference_paint.h"
#include "start_up.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <vector>

namespace {

constexpr int PAINTS = 50;

// Ten columns of 55 rows of 64 bytes: the whole first page.
constexpr int32_t PAGE_BYTES = 10 * ROWS_PER_COLUMN * DEFAULT_WIDTH;

int CountBlackPixels()
{
    int nBlack = 0;
    for (int32_t i = 0; i < dumpBuffer.size; ++i) {
        nBlack += std::popcount(dumpBuffer.data[i]);
    }
    return nBlack;
}

void PumpMessages(HACCEL hAccelTable)
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchViewerMessage(hAccelTable, msg);
    }
}

double PaintMs(HWND hWnd, HACCEL hAccelTable, WNDPROC lpfnWndProc)
{
    SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(lpfnWndProc));
    PumpMessages(hAccelTable);
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    InvalidateRect(hWnd, nullptr, TRUE);
    UpdateWindow(hWnd);
    GdiFlush();
    QueryPerformanceCounter(&end);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Medians {
    double bitmapMs;
    double pixelMs;
};

// The two bindings take turns, so that a slow spell of the machine weighs on both alike.
Medians MedianPaintMs(HWND hWnd, HACCEL hAccelTable)
{
    std::vector<double> bitmap;
    std::vector<double> pixel;
    // The first round warms the caches and is not counted.
    for (int i = 0; i <= PAINTS; ++i) {
        const double bitmapMs = PaintMs(hWnd, hAccelTable, ViewerWndProc);
        const double pixelMs = PaintMs(hWnd, hAccelTable, PixelPaintWndProc);
        if (i > 0) {
            bitmap.push_back(bitmapMs);
            pixel.push_back(pixelMs);
        }
    }
    SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ViewerWndProc));
    return {Median(bitmap), Median(pixel)};
}

struct Page {
    const char* name;
    std::vector<uint8_t> bytes;
};

}  // namespace

int main()
{
    HACCEL hAccelTable = StartViewer(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
    if (!hAccelTable) {
        std::fprintf(stderr, "the main window could not be created\n");
        return 1;
    }
    HWND hWnd = FindWindowA(szWindowClass, szTitle);

    const Page pages[] = {
        {"dense random", RandomBytes(PAGE_BYTES, 1)},
        {"all 0xFF", std::vector<uint8_t>(PAGE_BYTES, 0xFF)},
        {"empty (all 0x00)", std::vector<uint8_t>(PAGE_BYTES, 0x00)},
    };
    std::printf("median of %d full repaints, ms\n", PAINTS);
    std::printf("%-18s %12s %10s %10s %8s\n", "page", "black px", "bitmap", "SetPixelV", "ratio");
    for (const Page& page : pages) {
        dumpBuffer = MakeDump(page.bytes, "C:\\page.fls");
        const Medians medians = MedianPaintMs(hWnd, hAccelTable);
        std::printf("%-18s %12d %10.2f %10.2f %8.1f\n", page.name, CountBlackPixels(), medians.bitmapMs,
                    medians.pixelMs, medians.pixelMs / medians.bitmapMs);
    }
    DestroyWindow(hWnd);
    return 0;
}
