#pragma once

#include "finder_check.h"
#include "found_region.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The finder's stages, in the order they run.
enum class FinderStage {
    Blocks,
    Windows,
    Growing,
    EndLogos,
    GlyphTables,
    Joining,
    StackedTables,
    SeamlessFonts,
    ProportionalFonts,
    ColumnFonts,
    Dithers,
    RowLayouts,
    Background,
    BitOrders
};

// "blocks", "windows", "growing", "end logos", "glyph tables", "joining", "tall tables",
// "no-gap fonts", "record fonts", "column fonts", "dithers", "row layouts", "background" or
// "bit orders".
const char* FinderStageName(FinderStage stage);

// One thing a stage decided about bytes that hold the explained offset.
struct ExplainedStep {
    FinderStage stage;
    size_t begin;
    size_t end;
    // What was weighed, in words: "byte layout, width 64".
    std::string what;
    // The rule that took or rejected it, with its figures.
    Check check;
    // The region it became, when it became one.
    std::optional<FoundRegion> region;
};

// What the finder weighed about the bytes at one offset, recorded only when a search is given
// one; the stages running on several threads record under a lock.
class FindExplanation {
public:
    explicit FindExplanation(size_t offset) : offset_(offset) {}

    size_t Offset() const { return offset_; }
    bool Covers(size_t begin, size_t end) const { return begin <= offset_ && offset_ < end; }

    void Add(ExplainedStep step);

    // The steps in the order the stages ran, those of one stage by their bytes; one of each.
    std::vector<ExplainedStep> Steps() const;

    // The stage that made the region found at the offset, once the search is done.
    std::optional<FoundRegion> found;
    FinderStage foundBy = FinderStage::Growing;

private:
    size_t offset_;
    mutable std::mutex mutex_;
    std::vector<ExplainedStep> steps_;
};
