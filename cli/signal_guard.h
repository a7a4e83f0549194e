#pragma once

#include <mutex>
#include <string>

// Temporary outputs outlive no signal that ends the process: an interruption (Ctrl+C), a
// termination request, a hang-up, a quit, a closed pipe. Once the guard is started, such a
// signal removes every temporary still registered (a file, or a folder with all it holds), then
// ends the process as the signal would have, so that a shell sees 128 + its number. A signal
// that was ignored when the guard started stays ignored.

// Starts the guard; call it before any other thread is started. Later calls do nothing.
void StartSignalGuard();

// While the lock is held, a signal waits to remove the temporaries: hold it while one is
// registered, made, renamed or forgotten, and while a file is made inside a temporary folder, so
// that the removal never misses what is being made.
std::unique_lock<std::mutex> HoldOffSignals();

// Registers a temporary path to remove; returns a ticket for ForgetTemporary. Call both with the
// lock of HoldOffSignals held.
int RegisterTemporary(const std::string& path);
void ForgetTemporary(int ticket);

// For the system's part of the guard: removes every temporary still registered, and says whether
// all are gone. Call it with the lock of HoldOffSignals held.
bool RemoveTemporaries();

// A write found standard output's reader gone: ends the process as the closed pipe's signal
// would, after the removal, unless that signal was ignored, when it returns.
void EndAsBrokenPipe();
