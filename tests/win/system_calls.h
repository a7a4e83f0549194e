#pragma once

#include "recording_target.h"

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

// One call of GetOpenFileNameA as the program made it.
struct OpenDialogCall {
    OPENFILENAMEA ofn;
    // The filter list up to its final extra zero, and the name the buffer held on the way in.
    std::string filter;
    std::string startName;
    BOOL bResult;
    DWORD dwError;
};

// From the first call on, the program's calls of DrawTextA, SetPixelV, GetOpenFileNameA and
// DefWindowProcA go through recorders, found in this executable's import table, that pass them on; the program
// itself is unchanged. The records grow until a test clears them.
void RecordSystemCalls();

std::vector<RecordedText>& DrawnTexts();
int& SetPixelVCount();
std::vector<OpenDialogCall>& OpenDialogCalls();
// The command IDs of the WM_COMMAND messages that reached DefWindowProcA, and what it returned.
struct DefaultCommand {
    WORD wmId;
    LRESULT lResult;
};
std::vector<DefaultCommand>& DefaultCommands();
