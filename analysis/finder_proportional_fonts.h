#pragma once

#include "finder_explanation.h"
#include "finder_tunables.h"
#include "found_region.h"
#include "view_state.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Keeps the bytes [begin, end) that `stage` judged a proportional font as a font region in
// `fonts`, at a width every such glyph fits in, when they passed and are `minLength` long; records
// the decision when the explained offset is among them.
inline void KeepProportionalFont(size_t begin, size_t end, Check judged, const std::string& what, FinderStage stage,
                                 size_t minLength, std::vector<FoundRegion>& fonts, FindExplanation* explanation)
{
    if (judged.Passed() && end - begin < minLength)
        judged = Failed("--min-length", static_cast<double>(end - begin), static_cast<double>(minLength));
    std::optional<FoundRegion> region;
    if (judged.Passed()) {
        region = FoundRegion{static_cast<int32_t>(begin), static_cast<int32_t>(end - begin), PROPORTIONAL_FONT_WIDTH,
                             LAYOUT_BYTE, RegionKind::Font, judged.value};
        fonts.push_back(*region);
    }
    if (!explanation || !explanation->Covers(begin, end))
        return;
    explanation->Add({stage, begin, end, what, judged, region});
    if (region) {
        explanation->found = region;
        explanation->foundBy = stage;
    }
}
