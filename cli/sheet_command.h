#pragma once

#include <CLI/CLI.hpp>

// quarrow-cli sheet: every page of a dump as PNG files, with an index.html to browse them.
void AddSheetCommand(CLI::App& app);
