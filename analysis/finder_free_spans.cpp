/*
 * Sweeps the sorted regions once, collecting the gaps between them and the tail.
 */
#include "finder_free_spans.h"

#include <algorithm>

std::vector<ByteSpan> FreeSpans(const std::vector<FoundRegion>& regions, size_t size)
{
    std::vector<ByteSpan> free;
    size_t at = 0;
    for (const FoundRegion& region : regions) {
        const size_t begin = static_cast<size_t>(region.offset);
        if (begin > at)
            free.push_back({at, std::min(begin, size)});
        // A nested region must not move this back: after 10 to 30, 15 to 20 leaves 30.
        at = std::max(at, begin + static_cast<size_t>(region.length));
    }
    if (at < size)
        free.push_back({at, size});
    return free;
}
