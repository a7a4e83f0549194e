#pragma once

#include "dump_loader.h"

#include <string>

// Loads the file with the viewer's loader. On failure returns false and sets error to one line
// that names the file and what is wrong with it (missing, a directory, too long to view,
// unreadable).
bool LoadDumpFile(const std::string& path, DumpBuffer& dump, std::string& error);
