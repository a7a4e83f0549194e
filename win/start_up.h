#pragma once

#include <windows.h>

// Loads the title and the class name, registers the class and creates and shows the main
// window; returns the accelerator table of the main loop, or nothing when no window was created.
HACCEL StartViewer(HINSTANCE hInstance, int nCmdShow);

// One message of the main loop: a key of the accelerator table becomes its command, any other
// message is translated and dispatched.
void DispatchViewerMessage(HACCEL hAccelTable, MSG& msg);
