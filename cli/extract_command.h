#pragma once

#include <CLI/CLI.hpp>

// quarrow-cli extract: a region of a dump as a picture, a C array or a font.
void AddExtractCommand(CLI::App& app);
