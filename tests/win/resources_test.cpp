#include "resource.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

// RT_DIALOG and RT_GROUP_ICON as single-byte resource types.
const LPCSTR DIALOG_RESOURCE = MAKEINTRESOURCEA(5);
const LPCSTR ICON_GROUP_RESOURCE = MAKEINTRESOURCEA(14);

struct ControlTemplate {
    std::string className;
    int32_t id;
    std::string text;
    DWORD style;
    int16_t x, y, cx, cy;

    bool operator==(const ControlTemplate& o) const
    {
        return std::tie(className, id, text, style, x, y, cx, cy) ==
               std::tie(o.className, o.id, o.text, o.style, o.x, o.y, o.cx, o.cy);
    }
};

std::ostream& operator<<(std::ostream& os, const ControlTemplate& c)
{
    return os << c.className << " " << c.id << " \"" << c.text << "\" 0x" << std::hex << c.style << std::dec << " "
              << c.x << "," << c.y << "," << c.cx << "," << c.cy;
}

struct DialogTemplate {
    bool bExtended = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string title;
    WORD pointSize = 0;
    std::string font;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::vector<ControlTemplate> controls;
};

// Reads the compiled DLGTEMPLATE or DLGTEMPLATEEX as the dialog manager does.
class TemplateReader {
public:
    explicit TemplateReader(const BYTE* pData) : pStart(pData), p(pData) {}

    WORD Word() { return Read<WORD>(); }
    DWORD Dword() { return Read<DWORD>(); }
    int16_t Short() { return static_cast<int16_t>(Word()); }
    BYTE Byte() { return *p++; }

    // A zero-terminated UTF-16 string, or 0xFFFF and an ordinal, shown as "#ordinal".
    std::string StringOrOrdinal()
    {
        if (PeekWord() == 0xFFFF) {
            Word();
            std::string ordinal = "#";
            ordinal += std::to_string(Word());
            return ordinal;
        }
        std::string text;
        for (WORD c = Word(); c != 0; c = Word()) {
            text += static_cast<char>(c);
        }
        return text;
    }

    void AlignToDword()
    {
        while ((p - pStart) % 4 != 0) {
            ++p;
        }
    }

    WORD PeekWord() const
    {
        WORD w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }

private:
    template <typename T>
    T Read()
    {
        T value;
        std::memcpy(&value, p, sizeof value);
        p += sizeof value;
        return value;
    }

    const BYTE* pStart;
    const BYTE* p;
};

std::string ClassName(const std::string& raw)
{
    if (raw == "#128") {
        return "BUTTON";
    }
    if (raw == "#129") {
        return "EDIT";
    }
    if (raw == "#130") {
        return "STATIC";
    }
    std::string upper = raw;
    CharUpperA(upper.data());
    return upper;
}

DialogTemplate ReadDialogTemplate(int idTemplate)
{
    HRSRC hResource = FindResourceA(nullptr, MAKEINTRESOURCEA(idTemplate), DIALOG_RESOURCE);
    EXPECT_NE(hResource, nullptr);
    TemplateReader in(static_cast<const BYTE*>(LockResource(LoadResource(nullptr, hResource))));

    DialogTemplate dialog;
    WORD nControls;
    if (in.PeekWord() == 1) {
        dialog.bExtended = true;
        in.Word();
        EXPECT_EQ(in.Word(), 0xFFFF);
        in.Dword();
        dialog.exStyle = in.Dword();
        dialog.style = in.Dword();
    } else {
        dialog.style = in.Dword();
        dialog.exStyle = in.Dword();
    }
    nControls = in.Word();
    dialog.x = in.Short();
    dialog.y = in.Short();
    dialog.cx = in.Short();
    dialog.cy = in.Short();
    EXPECT_EQ(in.StringOrOrdinal(), "") << "menu";
    EXPECT_EQ(in.StringOrOrdinal(), "") << "window class";
    dialog.title = in.StringOrOrdinal();
    if (dialog.style & DS_SETFONT) {
        dialog.pointSize = in.Word();
        if (dialog.bExtended) {
            dialog.weight = in.Word();
            dialog.italic = in.Byte();
            dialog.charset = in.Byte();
        }
        dialog.font = in.StringOrOrdinal();
    }

    for (WORD i = 0; i < nControls; ++i) {
        in.AlignToDword();
        ControlTemplate control;
        if (dialog.bExtended) {
            in.Dword();
            in.Dword();
            control.style = in.Dword();
        } else {
            control.style = in.Dword();
            in.Dword();
        }
        control.x = in.Short();
        control.y = in.Short();
        control.cx = in.Short();
        control.cy = in.Short();
        control.id = dialog.bExtended ? static_cast<int32_t>(in.Dword()) : in.Short();
        control.className = ClassName(in.StringOrOrdinal());
        control.text = in.StringOrOrdinal();
        EXPECT_EQ(in.Word(), 0) << "creation data of control " << i;
        dialog.controls.push_back(control);
    }
    return dialog;
}

constexpr DWORD DEFAULT_BUTTON = 0x50010001;
constexpr DWORD PUSH_BUTTON = 0x50010000;
constexpr DWORD EDIT_FIELD = 0x50810080;
constexpr DWORD GROUP_BOX = 0x50000007;
constexpr DWORD GROUP_TEXT = 0x50020000;

}  // namespace

TEST(DialogTemplates, GoToAndWidthAreClassicModalBoxesAtTheOwnersTopLeft)
{
    DialogTemplate go_to = ReadDialogTemplate(IDD_GOTO);
    EXPECT_FALSE(go_to.bExtended);
    EXPECT_EQ(go_to.style, 0x80C800C0u);
    EXPECT_EQ(go_to.exStyle, 0u);
    EXPECT_EQ(std::tie(go_to.x, go_to.y, go_to.cx, go_to.cy), std::make_tuple(0, 0, 152, 69));
    EXPECT_EQ(go_to.title, "Go to...");
    EXPECT_EQ(go_to.pointSize, 8);
    EXPECT_EQ(go_to.font, "MS Sans Serif");
    EXPECT_EQ(go_to.controls, (std::vector<ControlTemplate>{
                                  {"BUTTON", IDOK, "&OK", DEFAULT_BUTTON, 95, 16, 50, 14},
                                  {"BUTTON", IDCANCEL, "&Cancel", PUSH_BUTTON, 95, 35, 50, 14},
                                  {"EDIT", IDC_GOTO_OFFSET, "", EDIT_FIELD, 16, 30, 56, 13},
                                  {"BUTTON", -1, "Offset (hex):", GROUP_BOX, 7, 13, 82, 42},
                                  {"STATIC", -1, "H", GROUP_TEXT, 76, 32, 11, 9},
                              }));

    DialogTemplate width = ReadDialogTemplate(IDD_WIDTH);
    EXPECT_FALSE(width.bExtended);
    EXPECT_EQ(width.style, 0x80C800C0u);
    EXPECT_EQ(width.exStyle, 0u);
    EXPECT_EQ(std::tie(width.x, width.y, width.cx, width.cy), std::make_tuple(0, 0, 154, 73));
    EXPECT_EQ(width.title, "Width...");
    EXPECT_EQ(width.pointSize, 8);
    EXPECT_EQ(width.font, "MS Sans Serif");
    EXPECT_EQ(width.controls, (std::vector<ControlTemplate>{
                                  {"BUTTON", IDOK, "&OK", DEFAULT_BUTTON, 97, 16, 50, 14},
                                  {"BUTTON", IDCANCEL, "&Cancel", PUSH_BUTTON, 97, 35, 50, 14},
                                  {"EDIT", IDC_WIDTH_VALUE, "", EDIT_FIELD, 16, 30, 56, 13},
                                  {"BUTTON", -1, "Width (pixels):", GROUP_BOX, 7, 13, 82, 42},
                              }));
}

TEST(DialogTemplates, AboutAndKeysAreExtendedCentredBoxes)
{
    DialogTemplate about = ReadDialogTemplate(IDD_ABOUT);
    EXPECT_TRUE(about.bExtended);
    EXPECT_EQ(about.style, 0x80C00840u);
    EXPECT_EQ(about.exStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(std::tie(about.x, about.y, about.cx, about.cy), std::make_tuple(22, 17, 167, 60));
    EXPECT_EQ(about.title, "About");
    EXPECT_EQ(std::tie(about.pointSize, about.weight, about.italic, about.charset), std::make_tuple(9, 0, 0, 1));
    EXPECT_EQ(about.font, "Arial");
    EXPECT_EQ(about.controls, (std::vector<ControlTemplate>{
                                  {"STATIC", -1, "Quarrow v1.1", 0x50000000, 31, 9, 75, 8},
                                  {"STATIC", -1, "by Tavik", GROUP_TEXT, 31, 18, 20, 8},
                                  {"BUTTON", IDOK, "&Close", 0x50030001, 121, 14, 30, 11},
                                  {"STATIC", -1, "#132", 0x50000003, 9, 10, 20, 20},
                                  {"STATIC", -1, "This program is dedicated to \"Ossel\"", GROUP_TEXT, 24, 35, 120, 9},
                              }));

    DialogTemplate keys = ReadDialogTemplate(IDD_KEYS);
    EXPECT_TRUE(keys.bExtended);
    EXPECT_EQ(keys.style, 0x00C808C4u);
    EXPECT_EQ(keys.exStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(std::tie(keys.x, keys.y, keys.cx, keys.cy), std::make_tuple(0, 0, 179, 155));
    EXPECT_EQ(keys.title, "Keys");
    EXPECT_EQ(std::tie(keys.pointSize, keys.weight, keys.italic, keys.charset), std::make_tuple(8, 0, 0, 1));
    EXPECT_EQ(keys.font, "MS Sans Serif");
    EXPECT_EQ(keys.controls,
              (std::vector<ControlTemplate>{
                  {"BUTTON", IDOK, "&Close", DEFAULT_BUTTON, 51, 127, 50, 14},
                  {"STATIC", -1, "Home/End \t\tPrevious/Next Offset", GROUP_TEXT, 7, 12, 165, 8},
                  {"STATIC", -1, "PgUp/PgDn\t\tPrevious/Next Page", GROUP_TEXT, 7, 27, 165, 8},
                  {"STATIC", -1, "Arrow Up/Down\t\tPrevious/Next \"row\"", GROUP_TEXT, 7, 42, 165, 8},
                  {"STATIC", -1, "Keypad -/+\t\tIncrease/decrease \"row\"\n\t\t\twidth", GROUP_TEXT, 7, 72, 165, 18},
                  {"STATIC", -1, "Arrow Left/Right\t\tPrevious/Next \"column\"", GROUP_TEXT, 7, 57, 165, 8},
                  {"STATIC", -1, "Ctrl+Home\t\tGo To Offset 0", GROUP_TEXT, 7, 92, 165, 8},
                  {"STATIC", -1, "Ctrl+R\t\t\tReset Parameters", GROUP_TEXT, 7, 105, 165, 8},
              }));
}

TEST(MenuResource, HasTheItemsInOrderWithTheFileItemsAndSavingGrayed)
{
    struct Item {
        std::string text;
        UINT id;
        bool bGrayed;
        std::string Describe() const { return text + " " + std::to_string(id) + (bGrayed ? " grayed" : ""); }
    };
    struct Popup {
        std::string text;
        std::vector<Item> items;
    };
    const UINT SEPARATOR = 0;
    const std::vector<Popup> expected = {
        {"&File",
         {{"&Open...\tCtrl+O", CMD_OPEN, false},
          {"&Close", CMD_CLOSE, true},
          {"&Save", CMD_SAVE, true},
          {"Save &As...", CMD_SAVE_AS, true},
          {"E&xit\tAlt+F4", CMD_EXIT, false}}},
        {"&View", {{"&Go to...\tCtrl+G", CMD_GOTO, true}, {"&Width...\tCtrl+W", CMD_WIDTH, true}}},
        {"&Help", {{"Keys...\tCtrl+K", CMD_KEYS, false}, {"", SEPARATOR, false}, {"&About...\tCtrl+A", CMD_ABOUT, false}}},
    };

    HMENU hMenu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINMENU));
    ASSERT_NE(hMenu, nullptr);
    ASSERT_EQ(GetMenuItemCount(hMenu), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        char szText[64] = {};
        GetMenuStringA(hMenu, static_cast<UINT>(i), szText, sizeof szText, MF_BYPOSITION);
        EXPECT_EQ(szText, expected[i].text);
        HMENU hPopup = GetSubMenu(hMenu, static_cast<int>(i));
        ASSERT_NE(hPopup, nullptr);
        std::vector<Item> items;
        for (int k = 0; k < GetMenuItemCount(hPopup); ++k) {
            szText[0] = '\0';
            GetMenuStringA(hPopup, k, szText, sizeof szText, MF_BYPOSITION);
            UINT uState = GetMenuState(hPopup, k, MF_BYPOSITION);
            if (uState & MF_SEPARATOR) {
                items.push_back({szText, SEPARATOR, false});
            } else {
                items.push_back({szText, GetMenuItemID(hPopup, k), (uState & MF_GRAYED) != 0});
            }
        }
        ASSERT_EQ(items.size(), expected[i].items.size()) << expected[i].text;
        for (size_t k = 0; k < items.size(); ++k) {
            EXPECT_EQ(items[k].Describe(), expected[i].items[k].Describe());
        }
    }
    DestroyMenu(hMenu);
}

TEST(AcceleratorResource, HasTheNineteenKeysInOrder)
{
    const BYTE PLAIN = FVIRTKEY | FNOINVERT;
    const BYTE CTRL = FVIRTKEY | FNOINVERT | FCONTROL;
    const std::vector<std::tuple<BYTE, WORD, WORD>> expected = {
        {CTRL, 'A', CMD_ABOUT},           {CTRL, 'G', CMD_GOTO},           {CTRL, 'K', CMD_KEYS},
        {CTRL, 'O', CMD_OPEN},            {CTRL, 'R', CMD_RESET},          {PLAIN, VK_ADD, CMD_WIDTH_UP},
        {PLAIN, VK_DOWN, CMD_NEXT_ROW},   {CTRL, VK_DOWN, CMD_NEXT_LAYOUT}, {PLAIN, VK_END, CMD_NEXT_OFFSET},
        {PLAIN, VK_HOME, CMD_PREV_OFFSET}, {CTRL, VK_HOME, CMD_OFFSET_ZERO}, {PLAIN, VK_LEFT, CMD_PREV_COLUMN},
        {PLAIN, VK_NEXT, CMD_NEXT_PAGE},  {PLAIN, VK_PRIOR, CMD_PREV_PAGE}, {PLAIN, VK_RIGHT, CMD_NEXT_COLUMN},
        {PLAIN, VK_SUBTRACT, CMD_WIDTH_DOWN}, {PLAIN, VK_UP, CMD_PREV_ROW}, {CTRL, VK_UP, CMD_PREV_LAYOUT},
        {CTRL, 'W', CMD_WIDTH},
    };

    HACCEL hAccelTable = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_ACCELERATORS));
    ASSERT_NE(hAccelTable, nullptr);
    std::vector<ACCEL> entries(CopyAcceleratorTableA(hAccelTable, nullptr, 0));
    CopyAcceleratorTableA(hAccelTable, entries.data(), static_cast<int>(entries.size()));
    std::vector<std::tuple<BYTE, WORD, WORD>> actual;
    for (const ACCEL& a : entries) {
        actual.emplace_back(static_cast<BYTE>(a.fVirt & 0x7F), a.key, a.cmd);
    }
    EXPECT_EQ(actual, expected);
}

TEST(IconResources, HoldSixteenColourImagesOfTheRightSizes)
{
    struct IconCase {
        int idIcon;
        std::vector<int> sizes;
    };
    const IconCase cases[] = {{IDI_QUARROW, {32, 16}}, {IDI_SMALL, {16}}, {IDI_ABOUT, {32}}};
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.idIcon);
        HRSRC hResource = FindResourceA(nullptr, MAKEINTRESOURCEA(c.idIcon), ICON_GROUP_RESOURCE);
        ASSERT_NE(hResource, nullptr);
        const BYTE* pGroup = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, hResource)));
        WORD nImages;
        std::memcpy(&nImages, pGroup + 4, sizeof nImages);
        std::vector<int> sizes;
        for (WORD i = 0; i < nImages; ++i) {
            // Each 14-byte entry: width, height, colour count, reserved, planes, bits per pixel, ...
            const BYTE* pEntry = pGroup + 6 + 14 * i;
            EXPECT_EQ(pEntry[0], pEntry[1]);
            WORD nBitCount;
            std::memcpy(&nBitCount, pEntry + 6, sizeof nBitCount);
            EXPECT_TRUE(pEntry[2] == 16 || nBitCount == 4) << "image " << i;
            sizes.push_back(pEntry[0]);
        }
        EXPECT_EQ(sizes, c.sizes);
    }
}
