/*
 * Describes which bytes a page shows and how they are arranged, with the moves that change it. The
 * moves edit the caller's ViewState in place and keep no other state. Width must stay at 1 or
 * more, which the width functions preserve but direct writes to the field do not.
 */
#pragma once

#include <cstdint>

constexpr int32_t LAYOUT_BYTE = 0;
constexpr int32_t LAYOUT_PACKED = 1;

constexpr int32_t PAGE_WIDTH = 620;
constexpr int32_t PAGE_HEIGHT = 440;
constexpr int32_t COLUMN_GAP = 4;
// Equals PAGE_HEIGHT / 8, which PageStep computes itself, so both must change together.
constexpr int32_t ROWS_PER_COLUMN = 55;

constexpr int32_t DEFAULT_WIDTH = 64;
constexpr int32_t DEFAULT_ROW_PITCH = 8;

struct ViewState {
    int32_t offset = 0;
    int32_t width = DEFAULT_WIDTH;
    int32_t layout = LAYOUT_BYTE;
    int32_t rowPitch = DEFAULT_ROW_PITCH;
};

// Steps in bytes, as 32-bit patterns: the offset moves modulo 2^32.
uint32_t RowStep(const ViewState& view);
uint32_t ColumnStep(const ViewState& view);
uint32_t PageStep(const ViewState& view);

void PrevOffset(ViewState& view);
void NextOffset(ViewState& view);
void GoToOffsetZero(ViewState& view);
void PrevRow(ViewState& view);
void NextRow(ViewState& view);
void PrevColumn(ViewState& view);
void NextColumn(ViewState& view);
void PrevPage(ViewState& view);
void NextPage(ViewState& view);
void IncreaseWidth(ViewState& view);
void DecreaseWidth(ViewState& view);
void SetWidth(ViewState& view, int32_t width);
void SetOffset(ViewState& view, int32_t offset);
void NextLayout(ViewState& view);
void PrevLayout(ViewState& view);
void ResetParameters(ViewState& view);
