/*
 * Turns a view and a range of offsets into the list of page offsets for a sheet, choosing the step
 * between pages from the layout.
 */
#include "sheet_plan.h"

#include "layout.h"

#include <algorithm>

SheetPlan PlanSheet(const ViewState& view, uint32_t from, uint32_t end, uint32_t dumpSize)
{
    SheetPlan plan;
    plan.view = view;
    const CellLayout* cells = FindCellLayout(view.layout);
    const bool viewers = view.layout == LAYOUT_BYTE || view.layout == LAYOUT_PACKED;
    // The two viewer layouts step as Page Down does; the others step by the bytes of the whole
    // columns on a page, so their layout must be one that FindCellLayout knows.
    plan.step = viewers ? PageStep(view) : static_cast<uint64_t>(ColumnsPerPage(*cells, view.width)) *
                                               ColumnBytes(*cells, view.width);
    if (plan.step == 0) {
        // In 64 bits: a column of a huge width holds more than the largest dump.
        plan.step = viewers ? uint64_t{static_cast<uint32_t>(view.width)} * ROWS_PER_COLUMN
                            : ColumnBytes(*cells, view.width);
        plan.stepsByColumn = true;
    }
    const uint64_t last = std::min(end, dumpSize);
    plan.offsets.push_back(from);
    // Adding in 64 bits keeps an offset near the top of the 32-bit range from wrapping round and
    // looping without end. From 0 with a step of 100 and an end of 250, the pages are 0, 100 and
    // 200.
    for (uint64_t offset = uint64_t{from} + plan.step; offset < last; offset += plan.step)
        plan.offsets.push_back(static_cast<uint32_t>(offset));
    return plan;
}
