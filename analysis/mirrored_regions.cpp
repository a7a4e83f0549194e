#include "mirrored_regions.h"

#include "bit_mirror.h"
#include "lag_signals.h"
#include "layout.h"
#include "view_state.h"

#include <algorithm>

namespace {

// The dump is mirrored a piece at a time, which bounds the copy; pieces overlap by more than
// most pictures are long, and each keeps the regions that start in its own part.
constexpr size_t PIECE_BYTES = size_t{8} << 20;
constexpr size_t PIECE_OVERLAP = size_t{1} << 20;
// A band seam joins in one bit order: the mirrored reading stays only where its seams join this
// much better, at their best width, than those of the bytes as they are at theirs.
constexpr double MIN_SEAM_MARGIN = 0.1;
// And they join well in their own: sparse numbers among zeros join a little in either order.
constexpr double MIN_SEAM = 0.3;

}

std::vector<FoundRegion> FindByteMsbRegions(std::span<const uint8_t> dump, const FindOptions& options,
                                            const std::vector<FoundRegion>& viewer)
{
    std::vector<FoundRegion> regions;
    std::vector<uint8_t> mirrored;
    // An explanation speaks of the bytes as they are, which this reading does not see.
    FindOptions mirroredOptions = options;
    mirroredOptions.explanation = nullptr;
    for (size_t begin = 0; begin < dump.size(); begin += PIECE_BYTES) {
        const size_t first = begin - std::min(begin, PIECE_OVERLAP);
        const size_t end = std::min(dump.size(), begin + PIECE_BYTES + PIECE_OVERLAP);
        mirrored.resize(end - first);
        MirrorBytes(dump.subspan(first, end - first), mirrored);
        for (FoundRegion region : FindViewerLayoutRegions(mirrored, mirroredOptions)) {
            const size_t at = first + static_cast<size_t>(region.offset);
            if (region.layout != LAYOUT_BYTE || at < begin || at >= begin + PIECE_BYTES)
                continue;
            // A picture the byte layout found here is weighed whole: a part of it may join in the
            // other bit order by chance.
            size_t spanBegin = at, spanEnd = at + static_cast<size_t>(region.length);
            for (const FoundRegion& found : viewer)
                if (found.layout == LAYOUT_BYTE && static_cast<size_t>(found.offset) < spanEnd &&
                    static_cast<size_t>(found.offset) + static_cast<size_t>(found.length) > spanBegin) {
                    spanBegin = std::min(spanBegin, static_cast<size_t>(found.offset));
                    spanEnd = std::max(spanEnd, static_cast<size_t>(found.offset) + static_cast<size_t>(found.length));
                }
            const std::span<const uint8_t> bytes = dump.subspan(spanBegin, spanEnd - spanBegin);
            const double seam = BestBandSeam(MirroredBytes(bytes));
            if (seam < MIN_SEAM || seam < BestBandSeam(bytes) + MIN_SEAM_MARGIN)
                continue;
            region.layout = LAYOUT_BYTE_MSB;
            region.offset = static_cast<int32_t>(at);
            regions.push_back(region);
        }
    }
    return regions;
}
