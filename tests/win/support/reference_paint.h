#pragma once

#include "page_painter.h"

#include <windows.h>

// The plain binding of the painter, one SetPixelV per black pixel straight on the device
// context, against which the bitmap binding of the main window is compared and timed.
class PixelPaintTarget final : public PaintTarget {
public:
    explicit PixelPaintTarget(HDC hdc) : hdc(hdc) {}

    void SetBlackPixel(int32_t x, int32_t y) override;
    void DrawCenteredText(const char* text, const PixelRect& rect) override;

private:
    HDC hdc;
};

// The main window's procedure with its painting done through PixelPaintTarget.
LRESULT CALLBACK PixelPaintWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
