#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

constexpr int DUMP_PATH_SIZE = 256;

struct DumpBuffer {
    char path[DUMP_PATH_SIZE] = {};
    int32_t size = 0;
    std::unique_ptr<uint8_t[]> data;
    bool loaded = false;
};

// Copies the path into dump.path, cut to 255 characters, unless it is dump.path itself.
void StoreDumpPath(DumpBuffer& dump, const char* path);

// Stores the path and reads the whole file as bytes; the caller learns the outcome from dump.loaded.
void LoadDump(DumpBuffer& dump, const char* path);

// Reads the whole of an opened binary stream as the dump's bytes; a stream that failed to open
// leaves no dump.
void LoadDumpFromStream(DumpBuffer& dump, std::istream& file);

void CloseDump(DumpBuffer& dump);
