#pragma once

#include "dump_loader.h"
#include "view_state.h"

#include <cstdint>
#include <span>
#include <string>

// Reads the whole file as the viewer's loader would. On failure returns false and sets error to
// one line that names the file and what is wrong with it (missing, not a regular file, too long
// to view, unreadable, cut short while it was read).
bool LoadDumpFile(const std::string& path, DumpBuffer& dump, std::string& error);

// A whole dump's bytes, read as LoadDumpFile reads them: read, not mapped, so that a dump cut
// short by another program while it is read is an error rather than a crash.
class DumpBytes {
public:
    bool Load(const std::string& path, std::string& error) { return LoadDumpFile(path, dump_, error); }
    std::span<const uint8_t> Bytes() const { return {dump_.data.get(), static_cast<size_t>(dump_.size)}; }

private:
    DumpBuffer dump_;
};

// The bytes from begin up to begin + length, cut at the end of the dump, for a command that
// needs only a window of it; dumpSize is the whole dump's. Fails as LoadDumpFile does.
struct DumpWindow {
    uint32_t dumpSize = 0;
    uint32_t begin = 0;
    DumpBuffer bytes;
};
bool LoadDumpWindow(const std::string& path, uint32_t begin, uint64_t length, DumpWindow& window,
                    std::string& error);

// The bytes from view.offset onward that a page of the view spans, as the painter walks them;
// 0 for a layout that draws nothing.
uint64_t PageSpan(const ViewState& view);
