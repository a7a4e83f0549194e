#pragma once

#include <CLI/CLI.hpp>

// quarrow-cli find: the regions of a dump that read as pictures or fonts.
void AddFindCommand(CLI::App& app);
