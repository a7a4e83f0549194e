/*
 * Paints the page without a collecting bitmap: each black pixel goes straight to the device
 * context through SetPixelV. The window procedure takes only WM_PAINT for itself and leaves every
 * other message to ViewerWndProc, so commands act on the same shared view and dump.
 */
#include "reference_paint.h"

#include "app_state.h"
#include "main_window.h"
#include "paint_target.h"

void PixelPaintTarget::SetBlackPixel(int32_t x, int32_t y)
{
    SetPixelV(hdc, x, y, RGB(0, 0, 0));
}

void PixelPaintTarget::DrawCenteredText(const char* text, const PixelRect& rect)
{
    DrawCenteredTextOn(hdc, text, rect);
}

static void PaintThroughPixels(HDC hdc, const RECT&, const PixelRect& rcClient, const char* szPrompt)
{
    PixelPaintTarget target(hdc);
    PaintPage(viewState, dumpBuffer, rcClient, szPrompt, target);
}

LRESULT CALLBACK PixelPaintWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT) {
        return ViewerWndProc(hWnd, message, wParam, lParam);
    }
    PaintClientArea(hWnd, PaintThroughPixels);
    return 0;
}
