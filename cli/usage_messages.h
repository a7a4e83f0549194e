#pragma once

#include <CLI/CLI.hpp>

#include <string>

// The line that tells a user what is wrong with the command line, in the program's own words:
// an unknown command or option gets the nearest known name as a suggestion, and every line
// ends by pointing to the --help of the command that was given, else to the top-level one.
std::string DescribeUsageError(const CLI::App& app, const CLI::ParseError& error);

// For a command line that parses but that a command cannot carry out as given: writes the line,
// pointing to the command's --help, and returns EXIT_USAGE.
int ReportUsageError(const std::string& command, const std::string& message);
