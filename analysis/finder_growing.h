#pragma once

#include "finder_band_runs.h"
#include "finder_explanation.h"
#include "finder_looks.h"
#include "finder_window_reading.h"
#include "found_region.h"
#include "glyph_tables.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

// A picture grown band by band from a seed's seam, read again as a whole.

// The picture scores of a grown run, and those aligned to its slants.
struct GrownScores {
    std::vector<double> unaligned;
    std::vector<double> aligned;
};

// What the seeds growing on every thread share: the least length of a region, and the looks and
// scores of the runs read (the scores of those read lately), as seeds of one picture often grow
// into the same bands.
class Growing {
public:
    Growing(size_t least, FindExplanation* explained) : minLength(least), explanation(explained) {}

    const size_t minLength;
    // Where the runs over the explained offset are recorded, when asked for, and the stage growing.
    FindExplanation* const explanation;
    FinderStage stage = FinderStage::Growing;

    // The scores of `grown`, the bytes from `at` of the dump.
    std::shared_ptr<const GrownScores> Scores(std::span<const uint8_t> grown, size_t at, int32_t layout);

    // The look of `drawn`, the bytes from `at` of the dump.
    ByteLook Look(std::span<const uint8_t> drawn, size_t at);

private:
    // Most runs read again follow within this many others; each keeps up to 10 KiB.
    static constexpr size_t KEPT_SCORES = 256;
    using Key = std::tuple<size_t, size_t, int32_t>;
    std::mutex mutex_;
    std::map<Key, std::shared_ptr<const GrownScores>> scores_;
    std::deque<Key> order_;
    std::map<std::pair<size_t, size_t>, ByteLook> looks_;
};

// A picture grown from `seam` inside `free`: with the pieces of its drawing past empty bands, or,
// when those were another picture's and the whole reads as none, without them; or a small piece
// of it.
std::optional<FoundRegion> GrowPicture(std::span<const uint8_t> dump, size_t seam, const Reading& reading,
                                       const ByteSpan& free, Growing& growing);

// Records a region taken from a seed of that reading, when it holds the explained offset.
void NoteTaken(const Growing& growing, const FoundRegion& region, const Reading& reading);
