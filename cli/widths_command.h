#pragma once

#include <CLI/CLI.hpp>

// quarrow-cli widths: the likely row widths for a span of a dump, best first.
void AddWidthsCommand(CLI::App& app);
