#pragma once

#include "app_state.h"
#include "page_painter.h"

#include <windows.h>

ATOM MyRegisterClass(HINSTANCE hInstance);
BOOL InitInstance(HINSTANCE hInstance, int nCmdShow);
LRESULT CALLBACK ViewerWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// One WM_PAINT of the main window, from BeginPaint when made to EndPaint when it goes, with
// what the painter needs besides its target.
struct MainWindowPaint {
    explicit MainWindowPaint(HWND hWnd);
    ~MainWindowPaint();
    MainWindowPaint(const MainWindowPaint&) = delete;
    MainWindowPaint& operator=(const MainWindowPaint&) = delete;

    HWND hWnd;
    char szPrompt[MAX_LOADSTRING];
    PAINTSTRUCT ps;
    HDC hdc;
    PixelRect rcClient;
};
