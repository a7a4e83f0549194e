#include "interruption.h"

#include <windows.h>

#include <atomic>

namespace {

// The console calls the handler on a thread of its own.
std::atomic<bool> interrupted = false;

BOOL WINAPI NoteInterruption(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    interrupted = true;
    return TRUE;
}

}

InterruptionWatch::InterruptionWatch()
{
    interrupted = false;
    SetConsoleCtrlHandler(NoteInterruption, TRUE);
}

InterruptionWatch::~InterruptionWatch()
{
    SetConsoleCtrlHandler(NoteInterruption, FALSE);
}

bool Interrupted()
{
    return interrupted;
}
