/*
 * Brings up the main window and handles single messages for the main loop.
 */
#include "start_up.h"

#include "app_state.h"
#include "main_window.h"
#include "resource.h"

HACCEL StartViewer(HINSTANCE hInstance, int nCmdShow)
{
    LoadStringA(hInstance, IDS_APP_TITLE, szTitle, MAX_LOADSTRING);
    LoadStringA(hInstance, IDS_WINDOW_CLASS, szWindowClass, MAX_LOADSTRING);
    // Needs szWindowClass loaded, as the class is registered and the window created under that
    // name.
    MyRegisterClass(hInstance);

    if (!InitInstance(hInstance, nCmdShow)) {
        return nullptr;
    }
    return LoadAcceleratorsA(hInstance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
}

void DispatchViewerMessage(HACCEL hAccelTable, MSG& msg)
{
    // A translated key has already been sent as its command, so dispatching it too would handle it
    // twice.
    if (!TranslateAcceleratorA(msg.hwnd, hAccelTable, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
