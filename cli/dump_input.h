#pragma once

#include "dump_loader.h"

#include <cstdint>
#include <string>

// Reads the whole file as the viewer's loader would. On failure returns false and sets error to
// one line that names the file and what is wrong with it (missing, not a regular file, too long
// to view, unreadable, cut short while it was read).
bool LoadDumpFile(const std::string& path, DumpBuffer& dump, std::string& error);

// The bytes from begin up to begin + length, cut at the end of the dump, for a command that
// needs only a window of it; dumpSize is the whole dump's. Fails as LoadDumpFile does.
struct DumpWindow {
    uint32_t dumpSize = 0;
    uint32_t begin = 0;
    DumpBuffer bytes;
};
bool LoadDumpWindow(const std::string& path, uint32_t begin, uint64_t length, DumpWindow& window,
                    std::string& error);

// The bytes from view.offset onward that a page of the view can show, in any layout whose cells
// hold one pixel per bit.
uint64_t PageSpan(int32_t width);
