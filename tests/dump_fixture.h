#pragma once

#include "dump_loader.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

// A loaded dump of exactly these bytes, so that a read past the end is caught by the sanitizers.
inline DumpBuffer MakeDump(const std::vector<uint8_t>& bytes, const char* path = "C:\\dumps\\a.fls")
{
    DumpBuffer dump;
    std::strncpy(dump.path, path, DUMP_PATH_SIZE - 1);
    dump.size = static_cast<int32_t>(bytes.size());
    dump.data.reset(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), dump.data.get());
    dump.loaded = true;
    return dump;
}

inline std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(generator());
    return bytes;
}
