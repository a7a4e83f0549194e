#include "sheet_plan.h"

#include <algorithm>

SheetPlan PlanSheet(const ViewState& view, uint32_t from, uint32_t end, uint32_t dumpSize)
{
    SheetPlan plan;
    plan.view = view;
    plan.step = PageStep(view);
    if (plan.step == 0) {
        // In 64 bits: a column of a huge width holds more than the largest dump.
        plan.step = uint64_t{static_cast<uint32_t>(view.width)} * ROWS_PER_COLUMN;
        plan.stepsByColumn = true;
    }
    const uint64_t last = std::min(end, dumpSize);
    plan.offsets.push_back(from);
    for (uint64_t offset = uint64_t{from} + plan.step; offset < last; offset += plan.step)
        plan.offsets.push_back(static_cast<uint32_t>(offset));
    return plan;
}
