#pragma once

#include "recording_target.h"
#include "system_calls.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What to do with one modal box (a dialog, the Open dialog, a message box) once it is up.
struct BoxAction {
    std::string title;
    std::function<void(HWND hBox)> act;
};

// Runs body, which may open modal boxes on this thread, and meets the boxes in turn with
// actions, polling from a thread timer that the boxes' own message loops dispatch. A box
// that no action expects is cancelled. Returns the titles of all boxes that came up.
std::vector<std::string> RunWithBoxes(const std::function<void()>& body, std::vector<BoxAction> actions);

// Sends the command as the menu would and meets the boxes it opens.
std::vector<std::string> RunCommand(HWND hWnd, WORD wmId, std::vector<BoxAction> actions = {});

// Presses the key (with Ctrl when asked) for the main window and runs the program's main loop
// step over the queue until it is empty, meeting the boxes the key opens.
std::vector<std::string> PressKey(HWND hWnd, WORD vk, bool bControl, std::vector<BoxAction> actions = {});

// The Open dialog's file name field.
HWND FileNameField(HWND hBox);
// Types the path into the Open dialog and chooses it.
BoxAction ChooseFile(const std::string& path);
// The box's Cancel button, or Esc where it has none.
BoxAction PressCancel(const std::string& title);
BoxAction PressOk(const std::string& title);

// The texts of a box's text controls of class STATIC, in order.
std::vector<std::string> StaticTexts(HWND hBox);

// The full path of a file of that name in the temporary folder.
std::string TempPath(const char* name);
// Writes bytes to a file in the temporary folder and returns its full path.
std::string WriteTempFile(const char* name, const std::vector<uint8_t>& bytes);

// The client area's pixels as the window shows them.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Picture CaptureClient(HWND hWnd);

// A repaint of the whole client area, erased first: what the window shows afterwards and the
// texts the window procedure's paint drew, in order.
struct Painted {
    Picture picture;
    std::vector<RecordedText> texts;
};
Painted PaintWholeClient(HWND hWnd);

// What the painter asks for in the window's present client area and state.
RecordingTarget RecordPaint(HWND hWnd);

bool Inside(const PixelRect& rect, int32_t x, int32_t y);

// The window shows what the painter asked for: the texts drawn exactly as asked, black exactly
// at the recorded pixels and the window colour everywhere else outside the text rectangles,
// and some ink in each of those.
void ExpectPictureOfCalls(const Painted& painted, const RecordingTarget& calls);

// Whether the window has a pending repaint of its whole client area.
bool WholeClientInvalid(HWND hWnd);

// The program's main window, made afresh for each test from this executable's resources by
// the program's own start-up, with the view and the dump back in their initial state and the
// records of system calls cleared.
class ViewerWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the file through the Open command and its dialog.
    void OpenFile(const std::string& path);
    UINT MenuState(UINT idItem) const;

    HWND hWnd = nullptr;
};
