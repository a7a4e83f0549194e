#include "commands.h"

#include "app_state.h"
#include "dialogs.h"
#include "resource.h"
#include "shared_file.h"

#include <commdlg.h>

#include <cstring>

BOOL GetFileName(HWND hWnd, char* szPath, DWORD nLength)
{
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.hwndOwner = hWnd;
    ofn.lpstrFilter = "Flash Files\0*.FLS\0All Files\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = szPath;
    ofn.nMaxFile = nLength;
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES;
    return GetOpenFileNameA(&ofn);
}

namespace {

void SetFileItems(UINT uEnable)
{
    EnableMenuItem(hMainMenu, CMD_GOTO, MF_BYCOMMAND | uEnable);
    EnableMenuItem(hMainMenu, CMD_WIDTH, MF_BYCOMMAND | uEnable);
    EnableMenuItem(hMainMenu, CMD_CLOSE, MF_BYCOMMAND | uEnable);
}

void OpenDump(HWND hWnd)
{
    // A failing dialog may write into its buffer (a name too long for it leaves the size it
    // needs there), so it gets a copy and the shown path takes only a name the dialog returned.
    char szFile[DUMP_PATH_SIZE];
    std::memcpy(szFile, dumpBuffer.path, DUMP_PATH_SIZE);
    if (GetFileName(hWnd, szFile, DUMP_PATH_SIZE)) {
        LoadSharedDump(dumpBuffer, szFile);
        SetFileItems(MF_ENABLED);
    } else {
        MessageBoxA(hWnd, "Could not open file", "Error", MB_OK | MB_ICONWARNING);
    }
    viewState.offset = 0;
    ResetParameters(viewState);
}

void RunDialog(HWND hWnd, int idTemplate, DLGPROC lpDialogFunc)
{
    DialogBoxParamA(hInst, MAKEINTRESOURCEA(idTemplate), hWnd, lpDialogFunc, 0);
}

void CloseFile(HWND)
{
    CloseDump(dumpBuffer);
    SetFileItems(MF_GRAYED);
}

// Whether the picture is drawn afresh once the command is done.
enum Afterwards { KEEP_PICTURE, REPAINT };

struct WindowCommand {
    WORD wmId;
    void (*pfnRun)(HWND hWnd);
    Afterwards afterwards;
};

// The file and dialog commands. Go to and Width repaint however their box ended.
const WindowCommand WINDOW_COMMANDS[] = {
    {CMD_OPEN, OpenDump, REPAINT},
    {CMD_CLOSE, CloseFile, REPAINT},
    {CMD_EXIT, [](HWND hWnd) { DestroyWindow(hWnd); }, KEEP_PICTURE},
    {CMD_GOTO, [](HWND hWnd) { RunDialog(hWnd, IDD_GOTO, GotoDlgProc); }, REPAINT},
    {CMD_WIDTH, [](HWND hWnd) { RunDialog(hWnd, IDD_WIDTH, WidthDlgProc); }, REPAINT},
    {CMD_KEYS, [](HWND hWnd) { RunDialog(hWnd, IDD_KEYS, KeysDlgProc); }, KEEP_PICTURE},
    {CMD_ABOUT, [](HWND hWnd) { RunDialog(hWnd, IDD_ABOUT, AboutDlgProc); }, KEEP_PICTURE},
};

// Each changes the view by one operation and repaints.
struct ViewCommand {
    WORD wmId;
    void (*pfnOperation)(ViewState& view);
};

const ViewCommand VIEW_COMMANDS[] = {
    {CMD_PREV_OFFSET, PrevOffset},   {CMD_NEXT_OFFSET, NextOffset},
    {CMD_OFFSET_ZERO, GoToOffsetZero},
    {CMD_PREV_ROW, PrevRow},         {CMD_NEXT_ROW, NextRow},
    {CMD_PREV_COLUMN, PrevColumn},   {CMD_NEXT_COLUMN, NextColumn},
    {CMD_PREV_PAGE, PrevPage},       {CMD_NEXT_PAGE, NextPage},
    {CMD_WIDTH_UP, IncreaseWidth},   {CMD_WIDTH_DOWN, DecreaseWidth},
    {CMD_NEXT_LAYOUT, NextLayout},   {CMD_PREV_LAYOUT, PrevLayout},
    {CMD_RESET, ResetParameters},
};

// The whole client area, erased, is drawn afresh by the next WM_PAINT.
void Repaint(HWND hWnd)
{
    InvalidateRect(hWnd, nullptr, TRUE);
}

}  // namespace

bool HandleCommand(HWND hWnd, WORD wmId)
{
    for (const ViewCommand& command : VIEW_COMMANDS) {
        if (command.wmId == wmId) {
            command.pfnOperation(viewState);
            Repaint(hWnd);
            return true;
        }
    }
    for (const WindowCommand& command : WINDOW_COMMANDS) {
        if (command.wmId == wmId) {
            command.pfnRun(hWnd);
            if (command.afterwards == REPAINT) {
                Repaint(hWnd);
            }
            return true;
        }
    }
    return false;
}
