#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

// What extract and put take of a region: where it starts, how its rows are laid out, and
// whether its pictures are drawn in clear bits.
struct RegionOptions {
    std::string file;
    int32_t offset = 0;
    int32_t width = 64;
    int32_t layout = 0;
    bool invert = false;

    // The offset as Go to keeps it: 32 bits, unsigned.
    int64_t Offset() const { return static_cast<uint32_t>(offset); }
};

// FILE, --offset, --width, --layout (by the names of every layout) and --invert.
void AddRegionOptions(CLI::App& command, RegionOptions& options, const std::string& fileHelp);

// The layout's name, as the captions write it.
std::string RegionLayoutName(int32_t layout);

// Empty when the region lies inside a dump of dumpSize bytes; else the line that says where it
// runs past.
std::string RegionPastEnd(const std::string& file, int64_t offset, int64_t length, size_t dumpSize);
