/*
 * Drives the real viewer window from the tests and reads back what it shows. Commands and keys go
 * in as window messages. While one of them blocks in a modal box, a thread timer finds the box and
 * runs the next prepared BoxAction on it. PaintWholeClient then forces a repaint and captures the
 * pixels, and ExpectPictureOfCalls holds them against the calls that RecordPaint collects from the
 * painter. The fixture resets the shared viewState, dumpBuffer and call records before it starts
 * the viewer.
 */
#include "viewer_window.h"

#include "app_state.h"
#include "paint_target.h"
#include "resource.h"
#include "start_up.h"

#include <dlgs.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

// The state of one RunWithBoxes call: the actions still to come from nNext on, the titles met so
// far, and the last box met with the time of meeting it.
struct BoxRun {
    std::vector<BoxAction> actions;
    size_t nNext = 0;
    std::vector<std::string> titles;
    HWND hMet = nullptr;
    DWORD dwMetAt = 0;
};

// Set only while RunWithBoxes runs. A timer callback takes no user pointer, so MeetBoxes finds its
// state here.
BoxRun* pBoxRun = nullptr;

// The accelerator table the program's start-up loaded for the window under test.
HACCEL hViewerAccelTable = nullptr;

constexpr DWORD STUCK_BOX_MS = 10000;

std::string ClassOf(HWND hwnd)
{
    char szClass[64] = {};
    GetClassNameA(hwnd, szClass, sizeof szClass);
    return szClass;
}

std::string TextOf(HWND hwnd)
{
    char szText[1024] = {};
    GetWindowTextA(hwnd, szText, sizeof szText);
    return szText;
}

// The class #32770 is that of Windows dialogs and message boxes. A box that has opened another
// modal box is disabled meanwhile, so the enabled one is the box waiting for input. Returning
// FALSE ends the search.
BOOL CALLBACK FindActiveBox(HWND hwnd, LPARAM lParam)
{
    if (ClassOf(hwnd) == "#32770" && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
        *reinterpret_cast<HWND*>(lParam) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Called by the message loop of whichever modal box is open, which is how the test gets to act
// while its own call is still blocked.
void CALLBACK MeetBoxes(HWND, UINT, UINT_PTR, DWORD)
{
    HWND hBox = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindActiveBox, reinterpret_cast<LPARAM>(&hBox));
    if (!hBox) {
        return;
    }
    BoxRun& run = *pBoxRun;
    std::string title = TextOf(hBox);
    if (hBox == run.hMet) {
        // A box that outlives its action would hang the run: cancel it and let the test fail.
        if (GetTickCount() - run.dwMetAt > STUCK_BOX_MS) {
            run.titles.push_back("stuck: " + title);
            PostMessageA(hBox, WM_COMMAND, IDCANCEL, 0);
            // Restarts the wait, so a box that ignores the cancel gets another one after ten more
            // seconds, not at every tick.
            run.dwMetAt = GetTickCount();
        }
        return;
    }
    // Noted before the action runs: the action may pump messages itself, and a tick during it must
    // not treat the same box as new.
    run.hMet = hBox;
    run.dwMetAt = GetTickCount();
    run.titles.push_back(title);
    if (run.nNext < run.actions.size() && run.actions[run.nNext].title == title) {
        // The index moves on before the action runs, so a second box opened by it is met with the
        // next action.
        run.actions[run.nNext++].act(hBox);
    } else {
        // An unexpected box is cancelled without using up an action. Its title is already in the
        // list, so the caller's comparison shows it.
        PostMessageA(hBox, WM_COMMAND, IDCANCEL, 0);
    }
}

void ClickButton(HWND hBox, int idButton)
{
    SendMessageA(GetDlgItem(hBox, idButton), BM_CLICK, 0, 0);
}

}  // namespace

// Returns the titles in the order the boxes appeared, with stuck ones marked. Calls must not be
// nested, since there is just one pBoxRun.
std::vector<std::string> RunWithBoxes(const std::function<void()>& body, std::vector<BoxAction> actions)
{
    BoxRun run;
    run.actions = std::move(actions);
    pBoxRun = &run;
    // Without a window the timer gets an ID chosen by the system, and KillTimer needs that
    // returned value.
    UINT_PTR idTimer = SetTimer(nullptr, 0, 10, MeetBoxes);
    body();
    KillTimer(nullptr, idTimer);
    pBoxRun = nullptr;
    return run.titles;
}

std::vector<std::string> RunCommand(HWND hWnd, WORD wmId, std::vector<BoxAction> actions)
{
    // SendMessageA returns once the command is done, boxes included, so the timer covers all of
    // it.
    return RunWithBoxes([&] { SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(wmId, 0), 0); }, std::move(actions));
}

std::vector<std::string> PressKey(HWND hWnd, WORD vk, bool bControl, std::vector<BoxAction> actions)
{
    // The accelerator translation asks for Ctrl's state; posted keys do not change it.
    BYTE keys[256];
    GetKeyboardState(keys);
    // The high bit, 0x80, marks a key as held down.
    keys[VK_CONTROL] = keys[VK_LCONTROL] = bControl ? 0x80 : 0;
    SetKeyboardState(keys);

    std::vector<std::string> titles = RunWithBoxes(
        [&] {
            PostMessageA(hWnd, WM_KEYDOWN, vk, 1);
            // The low word is a repeat count of 1. Bits 30 and 31 say that the key was down and is
            // now being released, as in a real WM_KEYUP.
            PostMessageA(hWnd, WM_KEYUP, vk, 0xC0000001);
            MSG msg;
            // Runs until the queue is empty, sending each message through the program's own
            // dispatch so that accelerators are translated.
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchViewerMessage(hViewerAccelTable, msg);
            }
        },
        std::move(actions));

    // The key state belongs to the thread and would otherwise leave Ctrl held for later key
    // presses.
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
    SetKeyboardState(keys);
    return titles;
}

// The name field is a combo box in some forms of the dialog and a plain edit box in others.
HWND FileNameField(HWND hBox)
{
    HWND hName = GetDlgItem(hBox, cmb13);
    return hName ? hName : GetDlgItem(hBox, edt1);
}

BoxAction ChooseFile(const std::string& path)
{
    // The path is captured by value, because the action runs later, when the caller's string may
    // be gone.
    return {"Open", [path](HWND hBox) {
                SetWindowTextA(FileNameField(hBox), path.c_str());
                ClickButton(hBox, IDOK);
            }};
}

BoxAction PressCancel(const std::string& title)
{
    return {title, [](HWND hBox) {
                // A box without a button of this ID is sent the command that such a button would
                // have caused.
                if (GetDlgItem(hBox, IDCANCEL)) {
                    ClickButton(hBox, IDCANCEL);
                } else {
                    PostMessageA(hBox, WM_COMMAND, IDCANCEL, 0);
                }
            }};
}

BoxAction PressOk(const std::string& title)
{
    return {title, [](HWND hBox) { ClickButton(hBox, IDOK); }};
}

static BOOL CALLBACK CollectStaticText(HWND hwnd, LPARAM lParam)
{
    // Icons are Static controls too and are told apart only by their style.
    bool bIcon = (GetWindowLongA(hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
    if (ClassOf(hwnd) == "Static" && !bIcon && !TextOf(hwnd).empty()) {
        reinterpret_cast<std::vector<std::string>*>(lParam)->push_back(TextOf(hwnd));
    }
    return TRUE;
}

std::vector<std::string> StaticTexts(HWND hBox)
{
    std::vector<std::string> texts;
    EnumChildWindows(hBox, CollectStaticText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

std::string TempPath(const char* name)
{
    char szFolder[MAX_PATH];
    GetTempPathA(MAX_PATH, szFolder);
    // GetTempPathA ends the folder with a backslash, so the name can follow directly.
    return std::string(szFolder) + name;
}

std::string WriteTempFile(const char* name, const std::vector<uint8_t>& bytes)
{
    std::string path = TempPath(name);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
}

Picture CaptureClient(HWND hWnd)
{
    RECT rc;
    GetClientRect(hWnd, &rc);
    Picture picture;
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    picture.width = rc.right;
    picture.height = rc.bottom;

    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = picture.width;
    bmi.bmiHeader.biHeight = -picture.height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;

    HDC hdcWindow = GetDC(hWnd);
    void* pBits = nullptr;
    HBITMAP hbm = CreateDIBSection(hdcWindow, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HDC hdcMemory = CreateCompatibleDC(hdcWindow);
    HGDIOBJ hOld = SelectObject(hdcMemory, hbm);
    BitBlt(hdcMemory, 0, 0, picture.width, picture.height, hdcWindow, 0, 0, SRCCOPY);
    // The bits are read directly below, so the copy must have been carried out by then.
    GdiFlush();

    const auto* pixels = static_cast<const uint32_t*>(pBits);
    // At 32 bits per pixel rows need no padding, so both arrays share one index.
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        uint32_t p = pixels[i];
        // The bitmap keeps red in the high byte and a COLORREF in the low one: 00FF8000h becomes
        // RGB(255, 128, 0), which is 000080FFh.
        picture.pixels[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    SelectObject(hdcMemory, hOld);
    DeleteDC(hdcMemory);
    DeleteObject(hbm);
    ReleaseDC(hWnd, hdcWindow);
    return picture;
}

// False when nothing is invalid, as GetUpdateRect then returns 0. Passing FALSE leaves the
// background and the update region as they are.
bool WholeClientInvalid(HWND hWnd)
{
    RECT rcUpdate;
    RECT rcClient;
    GetClientRect(hWnd, &rcClient);
    return GetUpdateRect(hWnd, &rcUpdate, FALSE) && EqualRect(&rcUpdate, &rcClient);
}

void ViewerWindowTest::SetUp()
{
    // Comes before the start of the viewer, so that calls made during start-up are recorded too.
    RecordSystemCalls();
    DrawnTexts().clear();
    OpenDialogCalls().clear();
    DefaultCommands().clear();

    // Clears what the previous test left before the new window paints from it.
    viewState = ViewState{};
    dumpBuffer = DumpBuffer{};
    hViewerAccelTable = StartViewer(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
    ASSERT_NE(hViewerAccelTable, nullptr);
    hWnd = FindWindowA("QUARROW", "Quarrow v1.1 - by Tavik");
    ASSERT_NE(hWnd, nullptr);

    // Pixels are read back from the screen's copy of the window, so all of it must be on screen.
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT rcWindow;
    GetWindowRect(hWnd, &rcWindow);
    ASSERT_LE(rcWindow.right, GetSystemMetrics(SM_CXSCREEN)) << "the screen is too small for the window";
    ASSERT_LE(rcWindow.bottom, GetSystemMetrics(SM_CYSCREEN)) << "the screen is too small for the window";
    UpdateWindow(hWnd);
}

void ViewerWindowTest::TearDown()
{
    // A test may already have closed the window itself.
    if (IsWindow(hWnd)) {
        DestroyWindow(hWnd);
    }
    MSG msg;
    // Drops what is left in the queue without dispatching it; a leftover WM_QUIT, for one, would
    // end the next test's modal loops.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    CloseDump(dumpBuffer);
}

// A failed assertion leaves only this helper, not the test that called it.
void ViewerWindowTest::OpenFile(const std::string& path)
{
    ASSERT_EQ(RunCommand(hWnd, CMD_OPEN, {ChooseFile(path)}), std::vector<std::string>{"Open"});
    ASSERT_TRUE(dumpBuffer.loaded);
}

UINT ViewerWindowTest::MenuState(UINT idItem) const
{
    return GetMenuState(GetMenu(hWnd), idItem, MF_BYCOMMAND);
}

// Runs the painter on the window's current state and client size without drawing anything, which
// gives the calls the window should have carried out.
RecordingTarget RecordPaint(HWND hWnd)
{
    RECT rcClient;
    GetClientRect(hWnd, &rcClient);
    char szPrompt[MAX_LOADSTRING];
    LoadStringA(GetModuleHandleA(nullptr), IDS_PROMPT, szPrompt, MAX_LOADSTRING);
    RecordingTarget calls;
    PaintPage(viewState, dumpBuffer, ToPixelRect(rcClient), szPrompt, calls);
    return calls;
}

Painted PaintWholeClient(HWND hWnd)
{
    // Cleared first, so the texts returned belong to this paint alone. UpdateWindow has WM_PAINT
    // handled before it returns, so the capture sees the finished picture.
    DrawnTexts().clear();
    InvalidateRect(hWnd, nullptr, TRUE);
    UpdateWindow(hWnd);
    return {CaptureClient(hWnd), DrawnTexts()};
}

bool Inside(const PixelRect& rect, int32_t x, int32_t y)
{
    // Left and top belong to the rectangle, right and bottom do not: with top 4 and bottom 24, row
    // 23 is inside and row 24 is not.
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Outside the text rectangles each pixel must be black where the painter set it and the window
// colour elsewhere. Inside them the font decides the shapes, so there only some ink is required.
void ExpectPictureOfCalls(const Painted& painted, const RecordingTarget& calls)
{
    EXPECT_EQ(painted.texts, calls.texts);
    const Picture& picture = painted.picture;
    const COLORREF crWindow = GetSysColor(COLOR_WINDOW);
    std::vector<bool> black(picture.pixels.size());
    for (auto [x, y] : calls.pixels) {
        // The painter may set pixels beyond the client area, as with a wide page; the window
        // cannot show them, so they are skipped.
        if (x >= 0 && x < picture.width && y >= 0 && y < picture.height) {
            black[static_cast<size_t>(y) * picture.width + x] = true;
        }
    }
    int nWrong = 0;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            bool bInText = std::any_of(calls.texts.begin(), calls.texts.end(),
                                       [&](const RecordedText& t) { return Inside(t.rect, x, y); });
            COLORREF crExpected = black[static_cast<size_t>(y) * picture.width + x] ? RGB(0, 0, 0) : crWindow;
            // The increment is reached only for a wrong pixel, so all of them are counted but just
            // the first is described.
            if (!bInText && picture.At(x, y) != crExpected && nWrong++ == 0) {
                ADD_FAILURE() << "first wrong pixel at " << x << ", " << y << ": " << std::hex << picture.At(x, y)
                              << " instead of " << crExpected;
            }
        }
    }
    EXPECT_EQ(nWrong, 0);
    for (const RecordedText& t : calls.texts) {
        int nInk = 0;
        // Clamped to the picture, because a text rectangle may reach beyond the client area.
        for (int32_t y = std::max(t.rect.top, 0); y < std::min(t.rect.bottom, picture.height); ++y) {
            for (int32_t x = std::max(t.rect.left, 0); x < std::min(t.rect.right, picture.width); ++x) {
                nInk += picture.At(x, y) != crWindow;
            }
        }
        EXPECT_GT(nInk, 0) << "no text to be seen for \"" << t.text << '"';
    }
}
