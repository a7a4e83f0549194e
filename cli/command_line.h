#pragma once

#include <CLI/CLI.hpp>

#include <memory>

// quarrow-cli's command line: every subcommand with its options, help and examples.
std::unique_ptr<CLI::App> MakeCommandLine();
