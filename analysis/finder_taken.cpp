/*
 * Keeps taken stretches in maps ordered by offset, so one search finds the free gap around a byte.
 */
#include "finder_taken.h"

#include <iterator>

ByteSpan FreeAround(const std::map<size_t, size_t>& taken, size_t at, size_t dumpSize)
{
    ByteSpan free{0, dumpSize};
    const auto after = taken.upper_bound(at);
    if (after != taken.end())
        free.end = after->first;
    // With 100 to 200 taken, an `at` of 150 gets a begin of 200, past itself.
    if (after != taken.begin())
        free.begin = std::prev(after)->second;
    return free;
}

void AddTaken(const FoundRegion& region, TakenRegions& found)
{
    found.taken[static_cast<size_t>(region.offset)] = static_cast<size_t>(region.offset + region.length);
    // Must precede the push: the size is still the new region's index.
    found.owners[static_cast<size_t>(region.offset)] = found.regions.size();
    found.regions.push_back(region);
}
