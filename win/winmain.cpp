/*
 * Starts the viewer and pumps messages until WM_QUIT, whose wParam becomes the exit code; without
 * an accelerator table it ends at once.
 */
#include "start_up.h"

#include <windows.h>

int APIENTRY WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow)
{
    HACCEL hAccelTable = StartViewer(hInstance, nCmdShow);
    if (!hAccelTable) {
        return 0;
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        DispatchViewerMessage(hAccelTable, msg);
    }
    return static_cast<int>(msg.wParam);
}
