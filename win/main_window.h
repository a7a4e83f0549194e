#pragma once

#include "page_painter.h"

#include <windows.h>

ATOM MyRegisterClass(HINSTANCE hInstance);
BOOL InitInstance(HINSTANCE hInstance, int nCmdShow);
LRESULT CALLBACK ViewerWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Draws the page on the paint device context through a target bound to it and to the area to repaint.
using PaintThrough = void (*)(HDC hdc, const RECT& rcPaint, const PixelRect& rcClient, const char* szPrompt);
// One WM_PAINT of the main window, drawn through the given binding.
void PaintClientArea(HWND hWnd, PaintThrough paint);
