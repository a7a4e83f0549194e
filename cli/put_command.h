#pragma once

#include <CLI/CLI.hpp>

// quarrow-cli put: a picture laid into a copy of a dump.
void AddPutCommand(CLI::App& app);
