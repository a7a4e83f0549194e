/*
 * Drives the small dialog boxes of the main window and checks what each one changes, where it
 * opens and whether it causes a repaint. A test hands RunCommand a command id and a list of
 * BoxAction values, each pairing a box title with a callback that gets the open box; the returned
 * titles tell which boxes appeared. The view is shared state, so tests that check it set it before
 * each command. They also call UpdateWindow first, so that an invalid area found later comes from
 * the command.
 */
#include "viewer_window.h"

#include "app_state.h"
#include "resource.h"

#include <cstdlib>

namespace {

using Titles = std::vector<std::string>;

enum class Ending { OkButton, EnterKey, CancelButton, EscapeKey, CloseBox };

const char* EndingName(Ending ending)
{
    switch (ending) {
    case Ending::OkButton:
        return "OK";
    case Ending::EnterKey:
        return "Enter";
    case Ending::CancelButton:
        return "Cancel";
    case Ending::EscapeKey:
        return "Esc";
    case Ending::CloseBox:
        return "close box";
    }
    return "";
}

void PostKey(HWND hwnd, WORD vk)
{
    PostMessageA(hwnd, WM_KEYDOWN, vk, 1);
    // The low word is a repeat count of 1, and the two top bits mark a key that was down and is
    // now released, as Windows sets them on a key-up.
    PostMessageA(hwnd, WM_KEYUP, vk, 0xC0000001);
}

// Keys and the close command are posted because the box's own message loop turns Enter and Esc
// into the OK and Cancel commands as it takes them off the queue; sent keys would go straight to
// the control and miss that step. Button clicks need no such translation and are sent.
void EndBox(HWND hBox, HWND hFocus, Ending ending)
{
    switch (ending) {
    case Ending::OkButton:
        SendMessageA(GetDlgItem(hBox, IDOK), BM_CLICK, 0, 0);
        break;
    case Ending::CancelButton:
        SendMessageA(GetDlgItem(hBox, IDCANCEL), BM_CLICK, 0, 0);
        break;
    case Ending::EnterKey:
        PostKey(hFocus, VK_RETURN);
        break;
    case Ending::EscapeKey:
        PostKey(hFocus, VK_ESCAPE);
        break;
    case Ending::CloseBox:
        PostMessageA(hBox, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}

// Types the text into the box's field and ends the box, as a user would.
BoxAction TypeAndEnd(const char* title, int idField, std::string text, Ending ending)
{
    // Captured by value, since the callback runs after this function has returned and its
    // parameters are gone.
    return {title, [=](HWND hBox) {
                HWND hField = GetDlgItem(hBox, idField);
                SetWindowTextA(hField, text.c_str());
                EndBox(hBox, hField, ending);
            }};
}

// Called for each child window with the address of a bool in lParam. It only ever sets the flag,
// so the caller must start it as false, and it returns TRUE to go on to the next child.
BOOL CALLBACK NoteIcon(HWND hwnd, LPARAM lParam)
{
    if (SendMessageA(hwnd, STM_GETICON, 0, 0)) {
        *reinterpret_cast<bool*>(lParam) = true;
    }
    return TRUE;
}

// Both differ from every value that a case expects to be applied, so an ignored OK cannot pass as
// a success.
constexpr int32_t START_OFFSET = 0x55;
constexpr int32_t START_WIDTH = 50;

struct InputBox {
    const char* title;
    int idField;
};

InputBox InputBoxOf(WORD wmId)
{
    return wmId == CMD_GOTO ? InputBox{"Go to...", IDC_GOTO_OFFSET} : InputBox{"Width...", IDC_WIDTH_VALUE};
}

// Where a box stands against the centre of the screen's work area.
POINT OffCentre(HWND hBox)
{
    RECT rcWork;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcWork, 0);
    RECT rcBox;
    GetWindowRect(hBox, &rcBox);
    // A box from 100 to 300 on a work area from 0 to 1000 gives 200 - 500 = -300, so negative
    // means left of or above the centre.
    return {(rcBox.left + rcBox.right) / 2 - (rcWork.left + rcWork.right) / 2,
            (rcBox.top + rcBox.bottom) / 2 - (rcWork.top + rcWork.bottom) / 2};
}

}  // namespace

// The conversions have tests of their own; these show that each box reads its field,
// applies it only on OK or Enter, and repaints however it ended.
TEST_F(ViewerWindowTest, GoToAndWidthApplyTheirFieldOnOkOnlyAndRepaint)
{
    struct InputCase {
        WORD wmId;
        std::string text;
        Ending ending;
        int32_t offset;
        int32_t width;
    };
    // Go to reads hexadecimal, so "7f" gives 0x7F and "FFFFFFFF" becomes -1. Width reads a decimal
    // number up to the first other character, so "12px" gives 12, while 0 and an empty field leave
    // the width at 50.
    const InputCase cases[] = {
        {CMD_GOTO, "1A2b", Ending::OkButton, 0x1A2B, START_WIDTH},
        {CMD_GOTO, "FFFFFFFF", Ending::OkButton, -1, START_WIDTH},
        {CMD_GOTO, "xyz", Ending::OkButton, START_OFFSET, START_WIDTH},
        // Only the first 126 characters are read.
        {CMD_GOTO, std::string(126, '0') + "12", Ending::OkButton, 0, START_WIDTH},
        {CMD_GOTO, "7f", Ending::EnterKey, 0x7F, START_WIDTH},
        {CMD_GOTO, "100", Ending::CancelButton, START_OFFSET, START_WIDTH},
        {CMD_GOTO, "100", Ending::EscapeKey, START_OFFSET, START_WIDTH},
        {CMD_GOTO, "100", Ending::CloseBox, START_OFFSET, START_WIDTH},
        {CMD_WIDTH, "128", Ending::OkButton, START_OFFSET, 128},
        {CMD_WIDTH, "12px", Ending::OkButton, START_OFFSET, 12},
        {CMD_WIDTH, "0", Ending::OkButton, START_OFFSET, START_WIDTH},
        {CMD_WIDTH, "", Ending::OkButton, START_OFFSET, START_WIDTH},
        {CMD_WIDTH, " +9", Ending::EnterKey, START_OFFSET, 9},
        {CMD_WIDTH, "100", Ending::CancelButton, START_OFFSET, START_WIDTH},
        {CMD_WIDTH, "100", Ending::EscapeKey, START_OFFSET, START_WIDTH},
        {CMD_WIDTH, "100", Ending::CloseBox, START_OFFSET, START_WIDTH},
    };
    for (const InputCase& c : cases) {
        const InputBox box = InputBoxOf(c.wmId);
        SCOPED_TRACE(testing::Message() << box.title << " \"" << c.text << "\" then " << EndingName(c.ending));
        viewState.offset = START_OFFSET;
        viewState.width = START_WIDTH;
        UpdateWindow(hWnd);

        EXPECT_EQ(RunCommand(hWnd, c.wmId, {TypeAndEnd(box.title, box.idField, c.text, c.ending)}),
                  Titles{box.title});

        EXPECT_EQ(viewState.offset, c.offset);
        EXPECT_EQ(viewState.width, c.width);
        EXPECT_TRUE(WholeClientInvalid(hWnd));
    }
}

TEST_F(ViewerWindowTest, GoToAndWidthOpenEmptyOverTheTopLeftOfThePageWithTheFocusOnOk)
{
    POINT ptClient = {0, 0};
    ClientToScreen(hWnd, &ptClient);
    for (WORD wmId : {CMD_GOTO, CMD_WIDTH}) {
        const InputBox box = InputBoxOf(wmId);
        SCOPED_TRACE(box.title);
        POINT ptBox = {-1, -1};
        // Neither the text nor the flag matches the expected result until the callback has run, so
        // a box that never opened fails the test.
        std::string fieldText = "unread";
        bool bFocusOnOk = false;
        BoxAction look = {box.title, [&](HWND hBox) {
                              ptBox = {0, 0};
                              ClientToScreen(hBox, &ptBox);
                              char szText[128] = {};
                              GetDlgItemTextA(hBox, box.idField, szText, sizeof szText);
                              fieldText = szText;
                              // GetFocus sees only the calling thread's windows, so the callback
                              // has to run on the thread that owns the box.
                              bFocusOnOk = GetFocus() == GetDlgItem(hBox, IDOK);
                              // Posted, so that the box ends only after this callback has
                              // returned.
                              PostMessageA(hBox, WM_COMMAND, IDCANCEL, 0);
                          }};

        RunCommand(hWnd, wmId, {look});

        EXPECT_EQ(ptBox.x, ptClient.x);
        EXPECT_EQ(ptBox.y, ptClient.y);
        EXPECT_EQ(fieldText, "");
        EXPECT_TRUE(bFocusOnOk);
    }
}

TEST_F(ViewerWindowTest, AboutAndKeysEndOnCloseAndEscWithoutRepainting)
{
    struct InfoCase {
        WORD wmId;
        const char* title;
        Ending ending;
    };
    // About has no close box, as the next test checks, so that ending is tried on Keys alone.
    const InfoCase cases[] = {
        {CMD_ABOUT, "About", Ending::OkButton},
        {CMD_ABOUT, "About", Ending::EscapeKey},
        {CMD_KEYS, "Keys", Ending::OkButton},
        {CMD_KEYS, "Keys", Ending::EscapeKey},
        {CMD_KEYS, "Keys", Ending::CloseBox},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.title << " then " << EndingName(c.ending));
        viewState = ViewState{77, 33, LAYOUT_PACKED, DEFAULT_ROW_PITCH};
        UpdateWindow(hWnd);
        BoxAction end = {c.title, [&](HWND hBox) { EndBox(hBox, GetDlgItem(hBox, IDOK), c.ending); }};

        EXPECT_EQ(RunCommand(hWnd, c.wmId, {end}), Titles{c.title});

        EXPECT_EQ(viewState.offset, 77);
        EXPECT_EQ(viewState.width, 33);
        EXPECT_FALSE(WholeClientInvalid(hWnd));
    }
}

TEST_F(ViewerWindowTest, AboutAndKeysShowTheirTextsCentredAndOnlyKeysHasACloseBox)
{
    struct InfoBox {
        WORD wmId;
        const char* title;
        Titles texts;
        bool bIcon;
        bool bCloseBox;
    };
    const InfoBox boxes[] = {
        {CMD_ABOUT, "About", {"Quarrow v1.1", "by Tavik", "This program is dedicated to \"Ossel\""}, true, false},
        {CMD_KEYS,
         "Keys",
         {"Home/End \t\tPrevious/Next Offset", "PgUp/PgDn\t\tPrevious/Next Page",
          "Arrow Up/Down\t\tPrevious/Next \"row\"", "Keypad -/+\t\tIncrease/decrease \"row\"\n\t\t\twidth",
          "Arrow Left/Right\t\tPrevious/Next \"column\"", "Ctrl+Home\t\tGo To Offset 0", "Ctrl+R\t\t\tReset Parameters"},
         false,
         true},
    };
    for (const InfoBox& box : boxes) {
        SCOPED_TRACE(box.title);
        Titles texts;
        bool bIcon = false;
        bool bCloseBox = false;
        POINT ptOff = {-1000, -1000};
        BoxAction look = {box.title, [&](HWND hBox) {
                              texts = StaticTexts(hBox);
                              EnumChildWindows(hBox, NoteIcon, reinterpret_cast<LPARAM>(&bIcon));
                              bCloseBox = (GetWindowLongA(hBox, GWL_STYLE) & WS_SYSMENU) != 0;
                              ptOff = OffCentre(hBox);
                              PostMessageA(hBox, WM_COMMAND, IDOK, 0);
                          }};

        RunCommand(hWnd, box.wmId, {look});

        EXPECT_EQ(texts, box.texts);
        EXPECT_EQ(bIcon, box.bIcon);
        EXPECT_EQ(bCloseBox, box.bCloseBox);
        // Each centre is halved in whole pixels, so an odd sum drops half a pixel; a difference of
        // 1 still counts as centred.
        EXPECT_LE(std::abs(ptOff.x), 1);
        EXPECT_LE(std::abs(ptOff.y), 1);
    }
}
