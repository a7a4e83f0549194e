/*
 * Drives the main window through menu commands and key presses and checks the menu, the Open
 * dialog, the loaded dump, the view and the repaint request. RunCommand and PressKey take actions
 * for the boxes expected on the way and return the titles of those that appeared. Results are read
 * from viewState and dumpBuffer and from two logs, OpenDialogCalls and DefaultCommands. Where a
 * repaint matters, UpdateWindow comes before the command, so that an invalid area left afterwards
 * was caused by it. An Open dialog that returns no name brings up an Error box, and the view is
 * reset all the same.
 */
#include "viewer_window.h"

#include "app_state.h"
#include "resource.h"

#include <algorithm>
#include <cstring>

namespace {

using Titles = std::vector<std::string>;

// Items that are grayed until Open has returned a file name and again after Close; Save and Save
// As are not among them.
constexpr UINT FILE_ITEMS[] = {CMD_CLOSE, CMD_GOTO, CMD_WIDTH};

bool Grayed(UINT uState)
{
    return (uState & MF_GRAYED) != 0;
}

// The menu as the user sees it: each item's text, command and whether it is grayed, the items
// of a popup indented under it.
std::vector<std::string> MenuLines(HMENU hMenu)
{
    std::vector<std::string> lines;
    for (int i = 0; i < GetMenuItemCount(hMenu); ++i) {
        char szText[64] = {};
        GetMenuStringA(hMenu, i, szText, sizeof szText, MF_BYPOSITION);
        UINT uState = GetMenuState(hMenu, i, MF_BYPOSITION);
        // Popups have to be recognised before separators. For a popup, GetMenuState holds the
        // number of its items in the high-order byte, where MF_SEPARATOR (0x800) lies as well, so
        // a popup of eight items would otherwise be listed as "-".
        if (HMENU hPopup = GetSubMenu(hMenu, i)) {
            lines.push_back(std::string(szText) + ":");
            for (const std::string& line : MenuLines(hPopup)) {
                lines.push_back("  " + line);
            }
        } else if (uState & MF_SEPARATOR) {
            lines.push_back("-");
        } else {
            // Gives lines such as "&Close 32788 grayed", with the tab before a key hint kept as it
            // stands in the caption.
            lines.push_back(std::string(szText) + " " + std::to_string(GetMenuItemID(hMenu, i)) +
                            (Grayed(uState) ? " grayed" : ""));
        }
    }
    return lines;
}

// Offset 0 and the default parameters, as every Open command leaves them.
void ExpectResetView()
{
    EXPECT_EQ(viewState.offset, 0);
    EXPECT_EQ(viewState.width, DEFAULT_WIDTH);
    EXPECT_EQ(viewState.layout, LAYOUT_BYTE);
    EXPECT_EQ(viewState.rowPitch, DEFAULT_ROW_PITCH);
}

}  // namespace

TEST_F(ViewerWindowTest, StartsAsAFixedWindowOfItsClass)
{
    RECT rc;
    GetWindowRect(hWnd, &rc);
    EXPECT_EQ(rc.right - rc.left, 690);
    EXPECT_EQ(rc.bottom - rc.top, 510);
    LONG style = GetWindowLongA(hWnd, GWL_STYLE);
    // The mask also names the thick frame and the maximize box, which are missing from the
    // expected value, so the test fails if either is present.
    EXPECT_EQ(style & (WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_MAXIMIZEBOX),
              WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(GetClassLongA(hWnd, GCL_STYLE), static_cast<DWORD>(CS_HREDRAW | CS_VREDRAW));
    // A class background may be a system colour index plus 1 instead of a brush handle; the 1
    // keeps index 0 apart from no brush.
    EXPECT_EQ(GetClassLongPtrA(hWnd, GCLP_HBRBACKGROUND), COLOR_WINDOW + 1);
    EXPECT_NE(GetClassLongPtrA(hWnd, GCLP_HICON), 0);
    EXPECT_NE(GetClassLongPtrA(hWnd, GCLP_HICONSM), 0);
}

TEST_F(ViewerWindowTest, ShowsTheMenuInOrderWithTheFileItemsAndSavingGrayed)
{
    // The lines fix order, captions, key hints and command ids together, so renumbering a command
    // or rewording an item means changing this list.
    EXPECT_EQ(MenuLines(GetMenu(hWnd)), (Titles{
                                            "&File:",
                                            "  &Open...\tCtrl+O 32771",
                                            "  &Close 32788 grayed",
                                            "  &Save 32789 grayed",
                                            "  Save &As... 32790 grayed",
                                            "  E&xit\tAlt+F4 105",
                                            "&View:",
                                            "  &Go to...\tCtrl+G 32794 grayed",
                                            "  &Width...\tCtrl+W 32799 grayed",
                                            "&Help:",
                                            "  Keys...\tCtrl+K 32795",
                                            "  -",
                                            "  &About...\tCtrl+A 104",
                                        }));
}

TEST_F(ViewerWindowTest, OpenDialogOffersFlashFilesFirstAndStartsWithTheLastNameItReturned)
{
    const std::string path = WriteTempFile("quarrow_offered.fls", {0xFF});
    OpenFile(path);
    RunCommand(hWnd, CMD_OPEN, {PressCancel("Open"), PressOk("Error")});

    ASSERT_EQ(OpenDialogCalls().size(), 2u);
    const OPENFILENAMEA& ofn = OpenDialogCalls()[0].ofn;
    EXPECT_EQ(ofn.lStructSize, 76u);
    EXPECT_EQ(ofn.hwndOwner, hWnd);
    // The length 32 is given because the filter has zero bytes inside it: 12 + 6 + 10 + 4
    // characters, each part counted with its own terminator. Without it the string would end after
    // "Flash Files".
    EXPECT_EQ(OpenDialogCalls()[0].filter, std::string("Flash Files\0*.FLS\0All Files\0*.*\0", 32));
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    EXPECT_EQ(ofn.nMaxFile, 256u);
    EXPECT_EQ(ofn.Flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES));
    // Everything else zero: default title and folder, no default extension, no hook.
    OPENFILENAMEA rest = ofn;
    // The fields already checked are blanked so that one comparison covers the rest; lpstrFile is
    // a buffer address that cannot be predicted, so the buffer's size and starting name are
    // checked instead.
    rest.lStructSize = 0;
    rest.hwndOwner = nullptr;
    rest.lpstrFilter = nullptr;
    rest.nFilterIndex = 0;
    rest.lpstrFile = nullptr;
    rest.nMaxFile = 0;
    rest.Flags = 0;
    const OPENFILENAMEA zero = {};
    EXPECT_EQ(std::memcmp(&rest, &zero, sizeof rest), 0);

    EXPECT_EQ(OpenDialogCalls()[0].startName, "");
    // Case is ignored because the dialog may return the path in other letter case than it was
    // given.
    EXPECT_EQ(lstrcmpiA(OpenDialogCalls()[1].startName.c_str(), path.c_str()), 0) << OpenDialogCalls()[1].startName;
}

TEST_F(ViewerWindowTest, AFailedOpenDialogLeavesTheShownPathAndTheNextDialogsName)
{
    OpenFile(WriteTempFile("quarrow_shown.fls", {0xFF}));
    const std::string shown = dumpBuffer.path;
    // A name that the dialog takes but that does not fit the program's 256 characters: the
    // dialog fails and puts the size it needs into the start of its buffer.
    const std::string folder = TempPath("");
    // Pads the folder name so that the full path has exactly 258 characters: with a temp folder of
    // 30, 258 - 30 - 6 = 222 letters are added, and 30 + 222 + 6 = 258.
    const std::string longFolder = folder + std::string(258 - folder.size() - std::strlen("\\q.fls"), 'd');
    ASSERT_TRUE(CreateDirectoryA(longFolder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const std::string longName = WriteTempFile((longFolder.substr(folder.size()) + "\\q.fls").c_str(), {0x0F});
    ASSERT_EQ(longName.size(), 258u);

    // A failed dialog is handled like a cancelled one: no load, the Error box, and a reset view.
    EXPECT_EQ(RunCommand(hWnd, CMD_OPEN, {ChooseFile(longName), PressOk("Error")}), (Titles{"Open", "Error"}));

    ASSERT_EQ(OpenDialogCalls().size(), 2u);
    EXPECT_FALSE(OpenDialogCalls()[1].bResult);
    EXPECT_EQ(OpenDialogCalls()[1].dwError, static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    EXPECT_TRUE(dumpBuffer.loaded);
    EXPECT_EQ(dumpBuffer.path, shown);
    ExpectResetView();
    const Painted painted = PaintWholeClient(hWnd);
    ASSERT_EQ(painted.texts.size(), 1u);
    EXPECT_EQ(painted.texts[0].text, "File: " + shown + "  Offset: 000000h Width:64");

    RunCommand(hWnd, CMD_OPEN, {PressCancel("Open"), PressOk("Error")});
    ASSERT_EQ(OpenDialogCalls().size(), 3u);
    // The size written into the failed dialog's buffer must not turn up as the next start name.
    EXPECT_EQ(OpenDialogCalls()[2].startName, shown);
    // The file goes first, since RemoveDirectoryA removes only an empty folder.
    DeleteFileA(longName.c_str());
    RemoveDirectoryA(longFolder.c_str());
}

TEST_F(ViewerWindowTest, SaveAndSaveAsGetTheDefaultHandlingWithoutARepaint)
{
    OpenFile(WriteTempFile("quarrow_save.fls", {0xFF}));
    viewState = ViewState{42, 10, LAYOUT_PACKED, DEFAULT_ROW_PITCH};
    UpdateWindow(hWnd);
    for (WORD wmId : {CMD_SAVE, CMD_SAVE_AS}) {
        SCOPED_TRACE(wmId);
        DefaultCommands().clear();

        // Sent straight to the window, so the grayed state of the items does not stop the command.
        const LRESULT lResult = SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(wmId, 0), 0);

        ASSERT_EQ(DefaultCommands().size(), 1u);
        EXPECT_EQ(DefaultCommands()[0].wmId, wmId);
        EXPECT_EQ(DefaultCommands()[0].lResult, lResult);
        EXPECT_EQ(lResult, 0);
        EXPECT_EQ(viewState.offset, 42);
        EXPECT_EQ(viewState.width, 10);
        EXPECT_TRUE(dumpBuffer.loaded);
        RECT rcUpdate;
        EXPECT_FALSE(GetUpdateRect(hWnd, &rcUpdate, FALSE));
    }
    // A command of the program's own does not get there.
    DefaultCommands().clear();
    SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(CMD_NEXT_ROW, 0), 0);
    EXPECT_TRUE(DefaultCommands().empty());
}

TEST_F(ViewerWindowTest, OpenLoadsTheChosenFileEnablesTheFileItemsAndResetsTheView)
{
    // Read in text mode, 0x1A would end the file and the CR LF pair would shrink to one byte, so
    // these values show that the load is binary.
    const std::vector<uint8_t> bytes = {0x00, 0xFF, 0x1A, '\r', '\n'};
    std::string path = WriteTempFile("quarrow_open.fls", bytes);
    // Offset, width and layout all differ from their defaults, so that the reset shows.
    viewState = ViewState{1234, 7, LAYOUT_PACKED, DEFAULT_ROW_PITCH};
    UpdateWindow(hWnd);

    EXPECT_EQ(RunCommand(hWnd, CMD_OPEN, {ChooseFile(path)}), Titles{"Open"});

    ASSERT_TRUE(dumpBuffer.loaded);
    EXPECT_EQ(lstrcmpiA(dumpBuffer.path, path.c_str()), 0) << dumpBuffer.path;
    ASSERT_EQ(dumpBuffer.size, 5);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), dumpBuffer.data.get()));
    ExpectResetView();
    for (UINT id : FILE_ITEMS) {
        EXPECT_FALSE(Grayed(MenuState(id))) << id;
    }
    EXPECT_TRUE(WholeClientInvalid(hWnd));
}

TEST_F(ViewerWindowTest, CancelledOpenWarnsAndResetsTheViewWithTheItemsStillGrayed)
{
    viewState = ViewState{99, 5, LAYOUT_PACKED, DEFAULT_ROW_PITCH};
    UpdateWindow(hWnd);
    std::vector<std::string> boxTexts;
    // The texts have to be read before the click, which ends the box.
    BoxAction readAndDismiss = {"Error", [&](HWND hBox) {
                                    boxTexts = StaticTexts(hBox);
                                    SendMessageA(GetDlgItem(hBox, IDOK), BM_CLICK, 0, 0);
                                }};

    EXPECT_EQ(RunCommand(hWnd, CMD_OPEN, {PressCancel("Open"), readAndDismiss}), (Titles{"Open", "Error"}));

    EXPECT_EQ(boxTexts, Titles{"Could not open file"});
    EXPECT_FALSE(dumpBuffer.loaded);
    ExpectResetView();
    for (UINT id : FILE_ITEMS) {
        EXPECT_TRUE(Grayed(MenuState(id))) << id;
    }
    EXPECT_TRUE(WholeClientInvalid(hWnd));
}

TEST_F(ViewerWindowTest, CancelledOpenKeepsTheLoadedDumpAndOffersTheLastName)
{
    std::string path = WriteTempFile("quarrow_kept.fls", {1, 2, 3});
    OpenFile(path);
    viewState = ViewState{700, 9, LAYOUT_PACKED, DEFAULT_ROW_PITCH};
    std::string offeredName;
    BoxAction readAndCancel = {"Open", [&](HWND hBox) {
                                   char szName[MAX_PATH] = {};
                                   GetWindowTextA(FileNameField(hBox), szName, MAX_PATH);
                                   offeredName = szName;
                                   SendMessageA(GetDlgItem(hBox, IDCANCEL), BM_CLICK, 0, 0);
                               }};

    EXPECT_EQ(RunCommand(hWnd, CMD_OPEN, {readAndCancel, PressOk("Error")}), (Titles{"Open", "Error"}));

    EXPECT_NE(offeredName.find("quarrow_kept.fls"), std::string::npos) << offeredName;
    EXPECT_TRUE(dumpBuffer.loaded);
    EXPECT_EQ(dumpBuffer.size, 3);
    ExpectResetView();
}

TEST_F(ViewerWindowTest, AChosenFileThatCannotBeReadLeavesNoDumpButEnablesTheItems)
{
    std::string path = WriteTempFile("quarrow_locked.fls", {0xFF});
    // A share mode of 0 makes any other open of the file fail while this handle lives, so it is
    // closed only after the command.
    HANDLE hFile = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);

    Titles titles = RunCommand(hWnd, CMD_OPEN, {ChooseFile(path)});
    CloseHandle(hFile);

    // No Error box here: it belongs to a dialog that returned no name. A name whose file cannot be
    // loaded still enables the file items.
    EXPECT_EQ(titles, Titles{"Open"});
    EXPECT_FALSE(dumpBuffer.loaded);
    for (UINT id : FILE_ITEMS) {
        EXPECT_FALSE(Grayed(MenuState(id))) << id;
    }
}

TEST_F(ViewerWindowTest, CloseGraysTheFileItemsAndKeepsTheView)
{
    OpenFile(WriteTempFile("quarrow_close.fls", {0xFF}));
    viewState = ViewState{42, 10, LAYOUT_PACKED, DEFAULT_ROW_PITCH};
    UpdateWindow(hWnd);

    RunCommand(hWnd, CMD_CLOSE);

    EXPECT_FALSE(dumpBuffer.loaded);
    EXPECT_EQ(dumpBuffer.data, nullptr);
    for (UINT id : FILE_ITEMS) {
        EXPECT_TRUE(Grayed(MenuState(id))) << id;
    }
    EXPECT_EQ(viewState.offset, 42);
    EXPECT_EQ(viewState.width, 10);
    EXPECT_EQ(viewState.layout, LAYOUT_PACKED);
    EXPECT_TRUE(WholeClientInvalid(hWnd));
}

TEST_F(ViewerWindowTest, ExitAndTheCloseBoxDestroyTheWindowAndEndTheLoop)
{
    for (bool bExitCommand : {true, false}) {
        SCOPED_TRACE(bExitCommand ? "File > Exit" : "close box");
        // The first pass destroys the window, so the second needs a new one.
        if (!IsWindow(hWnd)) {
            SetUp();
        }
        if (bExitCommand) {
            RunCommand(hWnd, CMD_EXIT);
        } else {
            SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        EXPECT_FALSE(IsWindow(hWnd));
        MSG msg;
        // Takes WM_QUIT off the thread's queue; left there, it would end the next message loop,
        // including one that a later test runs.
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        EXPECT_EQ(msg.wParam, 0u);
    }
}

TEST_F(ViewerWindowTest, KeypadPlusThreeTimesThenPageDownMovesByEightWiderColumns)
{
    OpenFile(WriteTempFile("quarrow_keys.fls", {0xFF}));

    // The width goes from 64 to 67, where only 8 whole columns fit a page instead of 9, so Page
    // Down moves 8 * 67 * 55 = 29480 bytes.
    for (int i = 0; i < 3; ++i) {
        PressKey(hWnd, VK_ADD, false);
    }
    PressKey(hWnd, VK_NEXT, false);

    EXPECT_EQ(viewState.width, 67);
    EXPECT_EQ(viewState.offset, 8 * 67 * 55);
}

TEST_F(ViewerWindowTest, NavigationKeysActWithoutADumpAndTheMainKeyboardPlusDoesNot)
{
    struct KeyCase {
        WORD vk;
        bool bControl;
        ViewState after;
    };
    // From offset 100000, width 50 (11 columns a page, 50 * 55 bytes a column), packed layout.
    const KeyCase cases[] = {
        {VK_PRIOR, false, {69750, 50, 1, 8}},     {VK_NEXT, false, {130250, 50, 1, 8}},
        {VK_LEFT, false, {97250, 50, 1, 8}},      {VK_RIGHT, false, {102750, 50, 1, 8}},
        {VK_UP, false, {99950, 50, 1, 8}},        {VK_DOWN, false, {100050, 50, 1, 8}},
        {VK_HOME, false, {99999, 50, 1, 8}},      {VK_END, false, {100001, 50, 1, 8}},
        {VK_ADD, false, {100000, 51, 1, 8}},      {VK_SUBTRACT, false, {100000, 49, 1, 8}},
        {VK_HOME, true, {0, 50, 1, 8}},           {VK_DOWN, true, {100000, 50, 2, 8}},
        {VK_UP, true, {100000, 50, 0, 8}},        {'R', true, {100000, 64, 0, 8}},
        {VK_OEM_PLUS, false, {100000, 50, 1, 8}}, {VK_OEM_MINUS, false, {100000, 50, 1, 8}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.vk << (c.bControl ? " with Ctrl" : ""));
        // Set again for every key, so each case is measured from 100000: Page Up takes off 11 *
        // 2750 = 30250 and leaves 69750.
        viewState = ViewState{100000, 50, LAYOUT_PACKED, DEFAULT_ROW_PITCH};
        EXPECT_TRUE(PressKey(hWnd, c.vk, c.bControl).empty());
        EXPECT_EQ(viewState.offset, c.after.offset);
        EXPECT_EQ(viewState.width, c.after.width);
        EXPECT_EQ(viewState.layout, c.after.layout);
    }
}

TEST_F(ViewerWindowTest, GoToAndWidthKeysActOnlyWhileTheirItemsAreEnabled)
{
    // With no dump these items are grayed, and Windows sends no command for an accelerator whose
    // menu item is grayed.
    EXPECT_TRUE(PressKey(hWnd, 'G', true).empty());
    EXPECT_TRUE(PressKey(hWnd, 'W', true).empty());

    OpenFile(WriteTempFile("quarrow_dialog_keys.fls", {0xFF}));
    struct KeyCase {
        WORD vk;
        const char* title;
    };
    const KeyCase cases[] = {{'G', "Go to..."}, {'W', "Width..."}, {'K', "Keys"}, {'A', "About"}, {'O', "Open"}};
    for (const KeyCase& c : cases) {
        Titles expected = {c.title};
        if (c.vk == 'O') {
            expected.push_back("Error");
        }
        // The Error action is offered in every case but needed only after a cancelled Open.
        EXPECT_EQ(PressKey(hWnd, c.vk, true, {PressCancel(c.title), PressOk("Error")}), expected);
    }
}
