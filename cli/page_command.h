#pragma once

#include <CLI/CLI.hpp>

// quarrow-cli page: one page of a dump as the viewer shows it, as a PNG file.
void AddPageCommand(CLI::App& app);
