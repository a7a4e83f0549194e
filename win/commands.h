#pragma once

#include <windows.h>

// Runs the command wmId for the main window hWnd; false for an ID it does not know.
bool HandleCommand(HWND hWnd, WORD wmId);

// The Open dialog, writing the chosen name into szPath; nonzero when a name was chosen.
BOOL GetFileName(HWND hWnd, char* szPath, DWORD nLength);
