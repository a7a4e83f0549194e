/*
 * Collects what the stages decided about one offset and returns it in a repeatable order. Threads
 * append through Add under the mutex; Steps copies the list under the same mutex, then sorts and
 * thins the copy, so the stored steps stay as recorded.
 */
#include "finder_explanation.h"

#include <algorithm>
#include <cstring>
#include <tuple>

const char* FinderStageName(FinderStage stage)
{
    switch (stage) {
    case FinderStage::Blocks:
        return "blocks";
    case FinderStage::Windows:
        return "windows";
    case FinderStage::Growing:
        return "growing";
    case FinderStage::EndLogos:
        return "end logos";
    case FinderStage::GlyphTables:
        return "glyph tables";
    case FinderStage::Joining:
        return "joining";
    case FinderStage::StackedTables:
        return "tall tables";
    case FinderStage::SeamlessFonts:
        return "no-gap fonts";
    case FinderStage::ProportionalFonts:
        return "record fonts";
    case FinderStage::ColumnFonts:
        return "column fonts";
    case FinderStage::Dithers:
        return "dithers";
    case FinderStage::RowLayouts:
        return "row layouts";
    case FinderStage::Background:
        return "background";
    case FinderStage::BitOrders:
        // Leaves for the return below, which also answers for a value outside the enumerators.
        break;
    }
    return "bit orders";
}

void FindExplanation::Add(ExplainedStep step)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    steps_.push_back(std::move(step));
}

std::vector<ExplainedStep> FindExplanation::Steps() const
{
    std::vector<ExplainedStep> steps;
    {
        // Held for the copy only, so sorting does not hold up threads still recording.
        const std::lock_guard<std::mutex> lock(mutex_);
        steps = steps_;
    }
    auto key = [](const ExplainedStep& s) {
        // Rules compare by text, a null one as empty; a region counts only by its presence, so
        // steps that differ just in its contents merge into the first recorded.
        return std::make_tuple(s.stage, s.begin, s.end, s.what, s.check.rule ? std::string(s.check.rule) : std::string(),
                               s.check.value, s.region.has_value());
    };
    // Threads record in any order, and a seed grown again in the same bytes decides alike.
    std::stable_sort(steps.begin(), steps.end(), [&](const ExplainedStep& a, const ExplainedStep& b) { return key(a) < key(b); });
    steps.erase(std::unique(steps.begin(), steps.end(),
                            [&](const ExplainedStep& a, const ExplainedStep& b) { return key(a) == key(b); }),
                steps.end());
    return steps;
}
