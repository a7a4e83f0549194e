#include "dump_loader.h"

#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <new>

namespace {

void DropData(DumpBuffer& dump)
{
    dump.data.reset();
    dump.loaded = false;
}

}

void StoreDumpPath(DumpBuffer& dump, const char* path)
{
    if (path == dump.path)
        return;
    std::strncpy(dump.path, path, DUMP_PATH_SIZE - 1);
    dump.path[DUMP_PATH_SIZE - 1] = '\0';
}

void LoadDump(DumpBuffer& dump, const char* path)
{
    StoreDumpPath(dump, path);
    std::ifstream file(dump.path, std::ios::binary);
    LoadDumpFromStream(dump, file);
}

void LoadDumpFromStream(DumpBuffer& dump, std::istream& file)
{
    file.seekg(0, std::ios::end);
    std::streamoff length = file.tellg();
    file.seekg(0, std::ios::beg);
    DropData(dump);
    // A length that cannot be measured or does not fit the view's 32-bit size
    // would show a truncated or wrapped picture: load nothing instead.
    if (!file || length < 0 || length > std::numeric_limits<int32_t>::max())
        return;
    dump.size = static_cast<int32_t>(length);
    dump.data.reset(new (std::nothrow) uint8_t[dump.size]);
    if (!dump.data)
        return;
    file.read(reinterpret_cast<char*>(dump.data.get()), dump.size);
    // Bytes the read did not deliver were never filled: show only those it did.
    dump.size = static_cast<int32_t>(file.gcount());
    dump.loaded = true;
}

void CloseDump(DumpBuffer& dump)
{
    DropData(dump);
}
