#pragma once

#include <cstdio>
#include <string>

// Makes a new file for writing: fails, rather than opening it, when anything (a file, a link, a
// FIFO) already has the name. On failure error is the cause alone, without the path.
std::FILE* CreateNewFile(const std::string& path, std::string& error);

// Closes the file; false with the cause in error when its last bytes could not be written.
bool CloseWrittenFile(std::FILE* file, std::string& error);

// Renames a complete output to its target, replacing a file, or an empty folder for a folder,
// that has the name. On failure error is the cause alone.
bool RenameOver(const std::string& from, const std::string& to, std::string& error);
