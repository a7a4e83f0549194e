/*
 * Records selected Windows calls by overwriting this executable's import address table. Redirect
 * swaps one slot for a recorder and returns the system function, which the recorder uses to pass
 * the call on. The records live in function-level statics that tests read and clear through the
 * accessors.
 */
#include "system_calls.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using DrawTextAFunction = int(WINAPI*)(HDC, LPCSTR, int, LPRECT, UINT);
using SetPixelVFunction = BOOL(WINAPI*)(HDC, int, int, COLORREF);
using GetOpenFileNameAFunction = BOOL(WINAPI*)(LPOPENFILENAMEA);
using DefWindowProcAFunction = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);

// Null until RecordSystemCalls fills them. The recorders must call through these pointers: a call
// by name would go through the redirected import and end up in the recorder again.
DrawTextAFunction pfnDrawTextA;
SetPixelVFunction pfnSetPixelV;
GetOpenFileNameAFunction pfnGetOpenFileNameA;
DefWindowProcAFunction pfnDefWindowProcA;

int WINAPI RecordDrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    // A negative length means that the text ends at its zero byte.
    std::string text = cchText < 0 ? std::string(lpchText) : std::string(lpchText, static_cast<size_t>(cchText));
    // Recorded before the call, because DrawTextA may change the rectangle, as it does with
    // DT_CALCRECT.
    DrawnTexts().push_back({text, PixelRect{lprc->left, lprc->top, lprc->right, lprc->bottom}});
    return pfnDrawTextA(hdc, lpchText, cchText, lprc, format);
}

BOOL WINAPI CountSetPixelV(HDC hdc, int x, int y, COLORREF color)
{
    ++SetPixelVCount();
    return pfnSetPixelV(hdc, x, y, color);
}

BOOL WINAPI RecordGetOpenFileNameA(LPOPENFILENAMEA lpofn)
{
    // Copied before the dialog runs, since it writes the chosen name into the same buffer.
    OpenDialogCall call = {*lpofn, {}, lpofn->lpstrFile, FALSE, 0};
    // The filter is a run of zero-terminated strings closed by an empty one. Each is kept with its
    // zero, so the pairs can still be told apart.
    for (const char* p = lpofn->lpstrFilter; p && *p; p += std::strlen(p) + 1) {
        call.filter.append(p, std::strlen(p) + 1);
    }
    call.bResult = pfnGetOpenFileNameA(lpofn);
    // Read straight after the dialog, before another common dialog call can replace it. It is 0
    // when the user merely cancelled.
    call.dwError = CommDlgExtendedError();
    OpenDialogCalls().push_back(call);
    return call.bResult;
}

LRESULT WINAPI RecordDefWindowProcA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = pfnDefWindowProcA(hWnd, message, wParam, lParam);
    if (message == WM_COMMAND) {
        DefaultCommands().push_back({LOWORD(wParam), lResult});
    }
    return lResult;
}

// Points the executable's import of the function at the replacement; returns the function.
template <typename Function>
Function Redirect(const char* szModule, const char* szFunction, Function pfnReplacement)
{
    auto pfnSystem = reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(szModule), szFunction)));
    // A module handle is the address the module is loaded at, so the headers and the import table
    // are found by offsets from it.
    auto* pBase = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const auto* pNt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& iat = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IAT];
    auto* pSlots = reinterpret_cast<Function*>(pBase + iat.VirtualAddress);
    for (size_t i = 0; i < iat.Size / sizeof(Function); ++i) {
        if (pSlots[i] == pfnSystem) {
            DWORD dwProtect;
            // The table may lie in read-only memory, so the slot is made writable for the one
            // store and then given its old protection back.
            VirtualProtect(&pSlots[i], sizeof(Function), PAGE_READWRITE, &dwProtect);
            pSlots[i] = pfnReplacement;
            VirtualProtect(&pSlots[i], sizeof(Function), dwProtect, &dwProtect);
            return pfnSystem;
        }
    }
    ADD_FAILURE() << szFunction << " is not in the import table";
    return pfnSystem;
}

}  // namespace

void RecordSystemCalls()
{
    // A static initialiser runs once, however many tests call this. A second pass would find the
    // recorders in the slots instead of the system functions and report failures.
    static const bool bRedirected = [] {
        pfnDrawTextA = Redirect("user32.dll", "DrawTextA", RecordDrawTextA);
        pfnSetPixelV = Redirect("gdi32.dll", "SetPixelV", CountSetPixelV);
        pfnGetOpenFileNameA = Redirect("comdlg32.dll", "GetOpenFileNameA", RecordGetOpenFileNameA);
        pfnDefWindowProcA = Redirect("user32.dll", "DefWindowProcA", RecordDefWindowProcA);
        return true;
    }();
    (void)bRedirected;
}

std::vector<RecordedText>& DrawnTexts()
{
    static std::vector<RecordedText> texts;
    return texts;
}

int& SetPixelVCount()
{
    static int nCalls = 0;
    return nCalls;
}

std::vector<OpenDialogCall>& OpenDialogCalls()
{
    static std::vector<OpenDialogCall> calls;
    return calls;
}

std::vector<DefaultCommand>& DefaultCommands()
{
    static std::vector<DefaultCommand> commands;
    return commands;
}
