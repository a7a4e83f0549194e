#pragma once

#include <CLI/CLI.hpp>

#include <ostream>

// The man page (roff, section 1) of a command line: its synopsis, every command with its
// options, the help texts as prose and the help's examples. A help text's "Examples:"
// paragraph holds one command a line, indented.
void WriteManPage(const CLI::App& app, std::ostream& out);
