#pragma once

#include "dump_loader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Loads the file with the viewer's loader. On failure returns false and sets error to one line
// that names the file and what is wrong with it (missing, a directory, too long to view,
// unreadable).
bool LoadDumpFile(const std::string& path, DumpBuffer& dump, std::string& error);

// A dump's bytes for reading only: the file mapped into memory where the system can, which spares
// copying the whole of a large dump before the first byte is read; else loaded as LoadDumpFile
// loads it. Load fails as LoadDumpFile does.
class DumpBytes {
public:
    DumpBytes() = default;
    DumpBytes(const DumpBytes&) = delete;
    DumpBytes& operator=(const DumpBytes&) = delete;
    ~DumpBytes();

    bool Load(const std::string& path, std::string& error);
    std::span<const uint8_t> Bytes() const;

private:
    DumpBuffer loaded_;
    void* mapped_ = nullptr;
    size_t mappedSize_ = 0;
};
