#include "commands.h"

#include "app_state.h"
#include "dialogs.h"
#include "resource.h"

#include <commdlg.h>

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

static void Repaint(HWND hWnd)
{
    InvalidateRect(hWnd, nullptr, TRUE);
}

static void SetFileItems(UINT uEnable)
{
    EnableMenuItem(hMainMenu, CMD_GOTO, MF_BYCOMMAND | uEnable);
    EnableMenuItem(hMainMenu, CMD_WIDTH, MF_BYCOMMAND | uEnable);
    EnableMenuItem(hMainMenu, CMD_CLOSE, MF_BYCOMMAND | uEnable);
}

static void OpenDump(HWND hWnd)
{
    if (GetFileName(hWnd, dumpBuffer.path, DUMP_PATH_SIZE)) {
        LoadDump(dumpBuffer, dumpBuffer.path);
        SetFileItems(MF_ENABLED);
    } else {
        MessageBoxA(hWnd, "Could not open file", "Error", MB_OK | MB_ICONWARNING);
    }
    viewState.offset = 0;
    ResetParameters(viewState);
}

static void RunDialog(HWND hWnd, int idTemplate, DLGPROC lpDialogFunc)
{
    DialogBoxParamA(hInst, MAKEINTRESOURCEA(idTemplate), hWnd, lpDialogFunc, 0);
}

bool HandleCommand(HWND hWnd, WORD wmId)
{
    switch (wmId) {
    case CMD_OPEN:
        OpenDump(hWnd);
        break;
    case CMD_CLOSE:
        CloseDump(dumpBuffer);
        SetFileItems(MF_GRAYED);
        break;
    case CMD_EXIT:
        DestroyWindow(hWnd);
        return true;
    case CMD_GOTO:
        RunDialog(hWnd, IDD_GOTO, GotoDlgProc);
        break;
    case CMD_WIDTH:
        RunDialog(hWnd, IDD_WIDTH, WidthDlgProc);
        break;
    case CMD_KEYS:
        RunDialog(hWnd, IDD_KEYS, KeysDlgProc);
        return true;
    case CMD_ABOUT:
        RunDialog(hWnd, IDD_ABOUT, AboutDlgProc);
        return true;
    case CMD_PREV_OFFSET:
        PrevOffset(viewState);
        break;
    case CMD_NEXT_OFFSET:
        NextOffset(viewState);
        break;
    case CMD_OFFSET_ZERO:
        GoToOffsetZero(viewState);
        break;
    case CMD_PREV_ROW:
        PrevRow(viewState);
        break;
    case CMD_NEXT_ROW:
        NextRow(viewState);
        break;
    case CMD_PREV_COLUMN:
        PrevColumn(viewState);
        break;
    case CMD_NEXT_COLUMN:
        NextColumn(viewState);
        break;
    case CMD_PREV_PAGE:
        PrevPage(viewState);
        break;
    case CMD_NEXT_PAGE:
        NextPage(viewState);
        break;
    case CMD_WIDTH_UP:
        IncreaseWidth(viewState);
        break;
    case CMD_WIDTH_DOWN:
        DecreaseWidth(viewState);
        break;
    case CMD_NEXT_LAYOUT:
        NextLayout(viewState);
        break;
    case CMD_PREV_LAYOUT:
        PrevLayout(viewState);
        break;
    case CMD_RESET:
        ResetParameters(viewState);
        break;
    default:
        return false;
    }
    Repaint(hWnd);
    return true;
}
