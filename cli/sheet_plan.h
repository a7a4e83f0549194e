#pragma once

#include "view_state.h"

#include <cstdint>
#include <vector>

// The pages of a sheet: from the first offset onward, stepping as Page Down steps while the
// offset stays below the end, or in the companion's own layouts by the bytes of the whole
// columns a page shows. Where a page holds no whole column (widths of 617 pixels and more) Page
// Down would not move, so the sheet steps by one column instead.
struct SheetPlan {
    ViewState view;
    bool invert = false;
    uint64_t step = 0;
    bool stepsByColumn = false;
    std::vector<uint32_t> offsets;
};

// Offsets are 32-bit patterns, as the painter compares them with the dump's size; end is
// exclusive and cut to the dump's size. The page at from is always part of the sheet.
SheetPlan PlanSheet(const ViewState& view, uint32_t from, uint32_t end, uint32_t dumpSize);
