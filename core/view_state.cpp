/*
 * Applies navigation moves to a ViewState. Relative moves add or subtract a byte step in unsigned
 * 32-bit arithmetic, where overflow wraps, and StoreOffset turns the result back into a signed
 * offset. Row, column and page steps are computed from the current width on each call, so a width
 * change affects the next move.
 */
#include "view_state.h"

#include <limits>

namespace {

int32_t ToSigned(uint32_t pattern)
{
    return static_cast<int32_t>(pattern);
}

uint32_t ToPattern(int32_t value)
{
    return static_cast<uint32_t>(value);
}

// The clamp looks only at the sign of the wrapped result.
void StoreOffset(ViewState& view, uint32_t pattern, bool clamp)
{
    int32_t result = ToSigned(pattern);
    view.offset = (clamp && result < 0) ? 0 : result;
}

uint32_t Back(const ViewState& view, uint32_t step) { return ToPattern(view.offset) - step; }
uint32_t Ahead(const ViewState& view, uint32_t step) { return ToPattern(view.offset) + step; }

}

uint32_t RowStep(const ViewState& view)
{
    return ToPattern(view.width);
}

uint32_t ColumnStep(const ViewState& view)
{
    return ToPattern(view.width) * static_cast<uint32_t>(ROWS_PER_COLUMN);
}

uint32_t PageStep(const ViewState& view)
{
    // Width never drops below 1, so the divisor is at least 5 and widths up to
    // the largest value cannot overflow it in 64 bits.
    int64_t columns = PAGE_WIDTH / (int64_t{view.width} + COLUMN_GAP);
    // Width 64 gives 620 / 68 = 9 columns and 9 * 64 * 440 / 8 = 31680 bytes. Above width 616 no
    // whole column fits, so the step is 0.
    int64_t step = columns * view.width * PAGE_HEIGHT / 8;
    return static_cast<uint32_t>(step);
}

void PrevOffset(ViewState& view) { StoreOffset(view, Back(view, 1), true); }
// Unclamped, so stepping on from the largest offset wraps to the most negative one, where NextRow
// would store 0.
void NextOffset(ViewState& view) { StoreOffset(view, Ahead(view, 1), false); }
void GoToOffsetZero(ViewState& view) { view.offset = 0; }
void PrevRow(ViewState& view) { StoreOffset(view, Back(view, RowStep(view)), true); }
void NextRow(ViewState& view) { StoreOffset(view, Ahead(view, RowStep(view)), true); }
void PrevColumn(ViewState& view) { StoreOffset(view, Back(view, ColumnStep(view)), true); }
void NextColumn(ViewState& view) { StoreOffset(view, Ahead(view, ColumnStep(view)), true); }
void PrevPage(ViewState& view) { StoreOffset(view, Back(view, PageStep(view)), true); }
void NextPage(ViewState& view) { StoreOffset(view, Ahead(view, PageStep(view)), false); }

void IncreaseWidth(ViewState& view)
{
    // Stopping at the largest width keeps every width at 1 or more.
    if (view.width < std::numeric_limits<int32_t>::max())
        ++view.width;
}

// At width 1 this does nothing, which keeps the divisor in PageStep positive.
void DecreaseWidth(ViewState& view)
{
    if (view.width > 1)
        --view.width;
}

void SetWidth(ViewState& view, int32_t width)
{
    if (width > 0)
        view.width = width;
}

void SetOffset(ViewState& view, int32_t offset) { view.offset = offset; }

void NextLayout(ViewState& view)
{
    // No upper limit: layouts past LAYOUT_PACKED are reachable, and the unsigned addition avoids
    // signed overflow.
    view.layout = ToSigned(ToPattern(view.layout) + 1u);
}

void PrevLayout(ViewState& view)
{
    if (view.layout > 0)
        --view.layout;
}

// The offset stays where it is.
void ResetParameters(ViewState& view)
{
    view.width = DEFAULT_WIDTH;
    view.layout = LAYOUT_BYTE;
    view.rowPitch = DEFAULT_ROW_PITCH;
}
