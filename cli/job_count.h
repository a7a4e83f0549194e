#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

// --jobs N, 1 to 1024, default one per core.
CLI::Option* AddJobsOption(CLI::App& command, int32_t& jobs, const std::string& help);
int32_t DefaultJobs();

// The threads to start for items of work: as many as asked for, but never more than the items or
// the cores, since more would only wait their turn and hold memory.
int32_t ThreadsToStart(int32_t jobs, size_t items);
