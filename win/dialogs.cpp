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

// Go to and Width: OK and Cancel end the box, and on OK the text of the field idField goes to
// pfnApply; the field can still be read, as EndDialog takes effect only on return.
static INT_PTR InputBoxProc(HWND hDlg, UINT message, WPARAM wParam, int idField, void (*pfnApply)(const char*))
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
            GetDlgItemTextA(hDlg, idField, szText, MAX_INPUT);
            pfnApply(szText);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

static void ApplyOffset(const char* szText)
{
    if (std::optional<int32_t> nOffset = ScanHexNumber(szText)) {
        SetOffset(viewState, *nOffset);
    }
}

static void ApplyWidth(const char* szText)
{
    SetWidth(viewState, ScanDecimalNumber(szText).value_or(0));
}

INT_PTR CALLBACK GotoDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM)
{
    return InputBoxProc(hDlg, message, wParam, IDC_GOTO_OFFSET, ApplyOffset);
}

INT_PTR CALLBACK WidthDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM)
{
    return InputBoxProc(hDlg, message, wParam, IDC_WIDTH_VALUE, ApplyWidth);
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
