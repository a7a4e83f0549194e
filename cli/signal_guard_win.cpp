#include "signal_guard.h"

#include <windows.h>

#include <csignal>

namespace {

bool started = false;

// A file that a worker still has open goes only once it is closed, and its folder with it;
// the worker finishes its page meanwhile, as no new file is made while the lock is held.
constexpr int REMOVAL_TRIES = 200;
constexpr DWORD REMOVAL_INTERVAL_MS = 10;

void RemoveAllTemporaries()
{
    for (int tries = 1; !RemoveTemporaries() && tries < REMOVAL_TRIES; ++tries)
        Sleep(REMOVAL_INTERVAL_MS);
}

// The console calls this on a thread of its own for Ctrl+C, Ctrl+Break, a closed console window
// and the end of the session. It removes the temporaries with the lock held, which it never lets
// go, and ends the process with the status that a shell on other systems sees for the signal.
BOOL WINAPI RemoveAndEnd(DWORD event)
{
    const auto hold = HoldOffSignals();
    RemoveAllTemporaries();
    ExitProcess(128 + (event == CTRL_C_EVENT ? SIGINT : SIGTERM));
}

}

// A console program started with Ctrl+C ignored is never told of it: the system keeps it ignored.
void StartSignalGuard()
{
    const auto hold = HoldOffSignals();
    if (started)
        return;
    started = true;
    SetConsoleCtrlHandler(RemoveAndEnd, TRUE);
}

// Windows has no signal for a closed pipe: the process ends as the signal ends it elsewhere.
void EndAsBrokenPipe()
{
    const auto hold = HoldOffSignals();
    RemoveAllTemporaries();
    ExitProcess(128 + 13);
}
