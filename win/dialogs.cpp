#include "dialogs.h"

#include "app_state.h"
#include "number_input.h"
#include "resource.h"

constexpr int MAX_INPUT = 127;

// Ends the box on OK or Cancel; true when the command was one of the two.
static bool EndOnOkOrCancel(HWND hDlg, WORD wmId)
{
    if (wmId != IDOK && wmId != IDCANCEL) {
        return false;
    }
    EndDialog(hDlg, wmId);
    return true;
}

INT_PTR CALLBACK GotoDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND: {
        WORD wmId = LOWORD(wParam);
        if (!EndOnOkOrCancel(hDlg, wmId)) {
            return FALSE;
        }
        if (wmId == IDOK) {
            // EndDialog only takes effect on return, so the field is still there to read.
            char szText[MAX_INPUT];
            GetDlgItemTextA(hDlg, IDC_GOTO_OFFSET, szText, MAX_INPUT);
            if (std::optional<int32_t> nOffset = ScanHexNumber(szText)) {
                SetOffset(viewState, *nOffset);
            }
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK WidthDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND: {
        WORD wmId = LOWORD(wParam);
        if (!EndOnOkOrCancel(hDlg, wmId)) {
            return FALSE;
        }
        if (wmId == IDOK) {
            char szText[MAX_INPUT];
            GetDlgItemTextA(hDlg, IDC_WIDTH_VALUE, szText, MAX_INPUT);
            SetWidth(viewState, ScanDecimalNumber(szText).value_or(0));
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// About and Keys only show text; OK, Cancel, Enter and Esc end them.
static INT_PTR InfoBoxProc(HWND hDlg, UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        return EndOnOkOrCancel(hDlg, LOWORD(wParam));
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM)
{
    return InfoBoxProc(hDlg, message, wParam);
}

INT_PTR CALLBACK KeysDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM)
{
    return InfoBoxProc(hDlg, message, wParam);
}
