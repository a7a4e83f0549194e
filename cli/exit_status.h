#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string_view>

// What scripts can rely on: 0 done; 1 a file could not be read or written (nothing is left
// behind); 2 the command line is wrong, so nothing was read or written.
constexpr int EXIT_DONE = 0;
constexpr int EXIT_FILE_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// Writes "quarrow-cli: <message>" as one line to stderr, control characters (of a file's name)
// escaped, and returns EXIT_FILE_FAILED.
int ReportFailure(std::string_view message);

// Writes "quarrow-cli: note: <message>" as ReportFailure writes its line.
void ReportNote(std::string_view message);

// printf to standard output; RunApp reports a write that failed.
[[gnu::format(printf, 1, 2)]] void PrintOutput(const char* format, ...);
// Writes out what standard output holds, so that a note on stderr comes after it; a failure is
// reported as PrintOutput's are.
void FlushOutput();

// Runs work when the subcommand is chosen on the command line; its status becomes the exit status.
void SetCommandWork(CLI::App& command, std::function<int()> work);

// Starts the signal guard, parses the command line and runs the chosen subcommand; returns the
// exit status, EXIT_FILE_FAILED when standard output could not take all that was written to it.
int RunApp(CLI::App& app, int argc, const char* const* argv);
