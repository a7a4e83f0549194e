#pragma once

#include <CLI/CLI.hpp>

#include <memory>

// quarrow-cli's command line: every command with its options, help texts and examples. The
// program parses with it, and its man page is written from it.
std::unique_ptr<CLI::App> MakeCliApp();
