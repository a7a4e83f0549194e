/*
 * Registers and creates the main window and answers its messages. Commands go to HandleCommand,
 * which changes the shared view or dump and invalidates the window; the WM_PAINT that follows
 * draws the page afresh from that shared state. What neither handles goes to DefWindowProcA.
 */
#include "main_window.h"

#include "app_state.h"
#include "commands.h"
#include "page_painter.h"
#include "paint_target.h"
#include "resource.h"

ATOM MyRegisterClass(HINSTANCE hInstance)
{
    WNDCLASSEXA wcex = {};
    wcex.cbSize = sizeof(WNDCLASSEXA);
    wcex.style = CS_HREDRAW | CS_VREDRAW;
    wcex.lpfnWndProc = ViewerWndProc;
    wcex.cbClsExtra = 0;
    wcex.cbWndExtra = 0;
    wcex.hInstance = hInstance;
    wcex.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(IDI_QUARROW));
    wcex.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wcex.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wcex.lpszMenuName = "";
    wcex.lpszClassName = szWindowClass;
    wcex.hIconSm = LoadIconA(hInstance, MAKEINTRESOURCEA(IDI_SMALL));
    return RegisterClassExA(&wcex);
}

BOOL InitInstance(HINSTANCE hInstance, int nCmdShow)
{
    hMainMenu = LoadMenuA(hInstance, MAKEINTRESOURCEA(IDR_MAINMENU));
    // Set before the window exists, as painting loads the prompt through hInst and UpdateWindow
    // below sends the first WM_PAINT before this function returns.
    hInst = hInstance;

    HWND hWnd = CreateWindowExA(0, szWindowClass, szTitle,
                                WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                CW_USEDEFAULT, CW_USEDEFAULT, 690, 510,
                                nullptr, hMainMenu, hInstance, nullptr);
    if (!hWnd) {
        return FALSE;
    }
    ShowWindow(hWnd, nCmdShow);
    UpdateWindow(hWnd);
    return TRUE;
}

MainWindowPaint::MainWindowPaint(HWND hWnd) : hWnd(hWnd)
{
    LoadStringA(hInst, IDS_PROMPT, szPrompt, MAX_LOADSTRING);
    hdc = BeginPaint(hWnd, &ps);
    RECT rc;
    GetClientRect(hWnd, &rc);
    rcClient = ToPixelRect(rc);
}

MainWindowPaint::~MainWindowPaint()
{
    EndPaint(hWnd, &ps);
}

static void PaintClientArea(HWND hWnd)
{
    // The order of these two matters: target is destroyed first and puts its remaining pixels onto
    // paint.hdc, which is valid only until paint's destructor calls EndPaint.
    MainWindowPaint paint(hWnd);
    BitmapPaintTarget target(paint.hdc, paint.ps.rcPaint);
    PaintPage(viewState, dumpBuffer, paint.rcClient, paint.szPrompt, target);
}

LRESULT CALLBACK ViewerWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HandleCommand(hWnd, LOWORD(wParam))) {
            return 0;
        }
        return DefWindowProcA(hWnd, message, wParam, lParam);
    case WM_PAINT:
        PaintClientArea(hWnd);
        return 0;
    case WM_DESTROY:
        // Puts WM_QUIT in the queue, which ends the main loop with exit code 0.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hWnd, message, wParam, lParam);
    }
}
