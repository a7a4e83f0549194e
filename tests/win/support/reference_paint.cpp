/*
 * Hands each painter call straight to GDI, and answers WM_PAINT by running PaintPage on such a
 * target.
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

LRESULT CALLBACK PixelPaintWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT) {
        return ViewerWndProc(hWnd, message, wParam, lParam);
    }
    // Supplies the device context, client rectangle and prompt, so it has to outlive the target
    // that draws on its hdc.
    MainWindowPaint paint(hWnd);
    PixelPaintTarget target(paint.hdc);
    PaintPage(viewState, dumpBuffer, paint.rcClient, paint.szPrompt, target);
    return 0;
}
