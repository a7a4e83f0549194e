#include "viewer_window.h"

#include "app_state.h"
#include "resource.h"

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
    PostMessageA(hwnd, WM_KEYUP, vk, 0xC0000001);
}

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
    return {title, [=](HWND hBox) {
                HWND hField = GetDlgItem(hBox, idField);
                SetWindowTextA(hField, text.c_str());
                EndBox(hBox, hField, ending);
            }};
}

struct InputCase {
    std::string text;
    Ending ending;
    int32_t expected;
};

BOOL CALLBACK NoteIcon(HWND hwnd, LPARAM lParam)
{
    if (SendMessageA(hwnd, STM_GETICON, 0, 0)) {
        *reinterpret_cast<bool*>(lParam) = true;
    }
    return TRUE;
}

constexpr int32_t START_OFFSET = 0x55;
constexpr int32_t START_WIDTH = 50;

}  // namespace

TEST_F(ViewerWindowTest, GoToSetsTheOffsetFromHexadecimalTextAndRepaints)
{
    const InputCase cases[] = {
        {"1A2b", Ending::OkButton, 0x1A2B},
        {"0x100", Ending::OkButton, 0x100},
        {"  ff  ", Ending::OkButton, 0xFF},
        {"12G4", Ending::OkButton, 0x12},
        {"xyz", Ending::OkButton, START_OFFSET},
        {"", Ending::OkButton, START_OFFSET},
        {"FFFFFFFF", Ending::OkButton, -1},
        {"-10", Ending::OkButton, -16},
        {"123456789", Ending::OkButton, 0x23456789},
        {"-", Ending::OkButton, START_OFFSET},
        {"0x", Ending::OkButton, START_OFFSET},
        {"0xZ", Ending::OkButton, START_OFFSET},
        {"0Z", Ending::OkButton, 0},
        // Only the first 126 characters are read.
        {std::string(126, '0') + "12", Ending::OkButton, 0},
        {"7f", Ending::EnterKey, 0x7F},
        {"100", Ending::CancelButton, START_OFFSET},
        {"100", Ending::EscapeKey, START_OFFSET},
        {"100", Ending::CloseBox, START_OFFSET},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" then " << EndingName(c.ending));
        viewState.offset = START_OFFSET;
        UpdateWindow(hWnd);

        EXPECT_EQ(RunCommand(hWnd, CMD_GOTO, {TypeAndEnd("Go to...", IDC_GOTO_OFFSET, c.text, c.ending)}),
                  Titles{"Go to..."});

        EXPECT_EQ(viewState.offset, c.expected);
        EXPECT_EQ(viewState.width, DEFAULT_WIDTH);
        EXPECT_TRUE(WholeClientInvalid(hWnd));
    }
}

TEST_F(ViewerWindowTest, WidthSetsAPositiveDecimalWidthAndRepaints)
{
    const InputCase cases[] = {
        {"128", Ending::OkButton, 128},
        {"0", Ending::OkButton, START_WIDTH},
        {"-3", Ending::OkButton, START_WIDTH},
        {"abc", Ending::OkButton, START_WIDTH},
        {"12px", Ending::OkButton, 12},
        {"", Ending::OkButton, START_WIDTH},
        {" +9", Ending::EnterKey, 9},
        {"100", Ending::CancelButton, START_WIDTH},
        {"100", Ending::EscapeKey, START_WIDTH},
        {"100", Ending::CloseBox, START_WIDTH},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" then " << EndingName(c.ending));
        viewState.width = START_WIDTH;
        UpdateWindow(hWnd);

        EXPECT_EQ(RunCommand(hWnd, CMD_WIDTH, {TypeAndEnd("Width...", IDC_WIDTH_VALUE, c.text, c.ending)}),
                  Titles{"Width..."});

        EXPECT_EQ(viewState.width, c.expected);
        EXPECT_EQ(viewState.offset, 0);
        EXPECT_TRUE(WholeClientInvalid(hWnd));
    }
}

TEST_F(ViewerWindowTest, GoToAndWidthOpenEmptyOverTheTopLeftOfThePage)
{
    POINT ptClient = {0, 0};
    ClientToScreen(hWnd, &ptClient);
    for (WORD wmId : {CMD_GOTO, CMD_WIDTH}) {
        SCOPED_TRACE(wmId);
        POINT ptBox = {-1, -1};
        std::string fieldText = "unread";
        int idField = wmId == CMD_GOTO ? IDC_GOTO_OFFSET : IDC_WIDTH_VALUE;
        const char* title = wmId == CMD_GOTO ? "Go to..." : "Width...";
        BoxAction look = {title, [&](HWND hBox) {
                              ptBox = {0, 0};
                              ClientToScreen(hBox, &ptBox);
                              char szText[128] = {};
                              GetDlgItemTextA(hBox, idField, szText, sizeof szText);
                              fieldText = szText;
                              PostMessageA(hBox, WM_COMMAND, IDCANCEL, 0);
                          }};

        RunCommand(hWnd, wmId, {look});

        EXPECT_EQ(ptBox.x, ptClient.x);
        EXPECT_EQ(ptBox.y, ptClient.y);
        EXPECT_EQ(fieldText, "");
    }
}

TEST_F(ViewerWindowTest, AboutAndKeysEndOnCloseAndEscWithoutRepainting)
{
    struct InfoCase {
        WORD wmId;
        const char* title;
        Ending ending;
    };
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

TEST_F(ViewerWindowTest, AboutShowsItsIconAndTexts)
{
    Titles texts;
    bool bIcon = false;
    BoxAction look = {"About", [&](HWND hBox) {
                          texts = StaticTexts(hBox);
                          EnumChildWindows(hBox, NoteIcon, reinterpret_cast<LPARAM>(&bIcon));
                          PostMessageA(hBox, WM_COMMAND, IDOK, 0);
                      }};

    RunCommand(hWnd, CMD_ABOUT, {look});

    EXPECT_EQ(texts, (Titles{"Quarrow v1.1", "by Tavik", "This program is dedicated to \"Ossel\""}));
    EXPECT_TRUE(bIcon);
}
