#pragma once

#include "region_finder.h"

#include <functional>
#include <string>
#include <vector>

// What find made of one file: its regions, or the line that says why it could not be read.
struct FileRegions {
    std::vector<FoundRegion> regions;
    std::string error;
};

// Searches the files on options.threads threads in all: as many files at once as there are
// threads, up to the number of files, each with an equal share of the threads. report is called
// for each file in the order given, one call at a time, once it and every file before it are done.
void SearchFiles(const std::vector<std::string>& files, const FindOptions& options,
                 const std::function<void(const std::string& file, const FileRegions& found)>& report);
