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

// Reads the whole file as bytes; the caller learns the outcome from dump.loaded.
// The path is copied into dump.path (cut to 255 characters) unless it is
// dump.path itself, as the Open dialog passes it.
void LoadDump(DumpBuffer& dump, const char* path);

// The same load from an already opened binary stream.
void LoadDumpFromStream(DumpBuffer& dump, std::istream& file);

void CloseDump(DumpBuffer& dump);
