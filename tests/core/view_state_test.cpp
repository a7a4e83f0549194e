/*
 * Checks how the view operations move an offset, a width and a layout, each test starting from
 * fresh ViewState objects so that nothing passes between tests. Moves are table-driven: a row sets
 * the starting offset and width, runs its operations in order and compares only the final offset.
 * Separate tests fix the page step by width, the limits of width and layout, and what a reset
 * leaves alone. The boundary rows decide which moves wrap at 32 bits and which stop at zero.
 */
#include "view_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Op = void (*)(ViewState&);

constexpr int32_t MIN32 = std::numeric_limits<int32_t>::min();
constexpr int32_t MAX32 = std::numeric_limits<int32_t>::max();

struct MoveCase {
    const char* name;
    int32_t startOffset;
    int32_t startWidth;
    std::vector<Op> ops;
    int32_t offset;
};

class Moves : public testing::TestWithParam<MoveCase> {};

TEST_P(Moves, LandOnOffset)
{
    const MoveCase& c = GetParam();
    ViewState view;
    view.offset = c.startOffset;
    view.width = c.startWidth;
    for (Op op : c.ops)
        op(view);
    EXPECT_EQ(view.offset, c.offset);
}

void KeypadPlus(ViewState& view) { IncreaseWidth(view); }
// SetOffset needs a second argument, so this wrapper binds it; the cast turns 0xFFFFFFFF into -1.
void GoToAllOnes(ViewState& view) { SetOffset(view, static_cast<int32_t>(0xFFFFFFFFu)); }

// A row step is the width, a column step is width * 55, and a page step is a whole number of
// columns. Going past MAX32 wraps: NextOffset and NextPage leave the negative result, while
// NextRow and NextColumn turn it into 0. That is why MAX32 - 100 survives a page forward and back
// at width 64: the 31680 added is taken off again. A backward move ends at 0 when its result is
// negative, but from MIN32 it wraps to a positive offset, which is kept.
INSTANTIATE_TEST_SUITE_P(ViewState, Moves, testing::Values(
    MoveCase{"NextPageFromStart", 0, 64, {NextPage}, 9 * 64 * 55},
    MoveCase{"NextColumnFromStart", 0, 64, {NextColumn}, 64 * 55},
    MoveCase{"NextRowFromStart", 0, 64, {NextRow}, 64},
    MoveCase{"NextOffsetFromStart", 0, 64, {NextOffset}, 1},
    MoveCase{"PrevRowClampsToZero", 10, 64, {PrevRow}, 0},
    MoveCase{"PrevOffsetAtZero", 0, 64, {PrevOffset}, 0},
    MoveCase{"PrevColumnFromTwoColumns", 2 * 64 * 55, 64, {PrevColumn}, 64 * 55},
    MoveCase{"PrevPageBackToZero", 9 * 64 * 55, 64, {PrevPage}, 0},
    MoveCase{"OffsetZeroFromAnywhere", 12345, 64, {GoToOffsetZero}, 0},
    MoveCase{"WidthOnePageStep", 0, 1, {NextPage}, 124 * 55},
    MoveCase{"ThreeKeypadPlusThenPageDown", 0, 64, {KeypadPlus, KeypadPlus, KeypadPlus, NextPage}, 8 * 67 * 55},
    MoveCase{"PageStepZeroAtWidth620", 1000, 620, {NextPage, PrevPage}, 1000},
    MoveCase{"PageStepZeroAtWidth617", 1000, 617, {NextPage}, 1000},
    MoveCase{"PrevPageClampsNegativeAtWidth620", -5, 620, {PrevPage}, 0},
    MoveCase{"NextPageLeavesNegativeAtWidth620", -5, 620, {NextPage}, -5},
    MoveCase{"AllOnesThenPrevOffset", 0, 64, {GoToAllOnes, PrevOffset}, 0},
    MoveCase{"AllOnesThenNextOffset", 0, 64, {GoToAllOnes, NextOffset}, 0},
    MoveCase{"MinusOneNextRowGivesWidthLessOne", -1, 64, {NextRow}, 63},
    MoveCase{"MinusOnePrevRowClamps", -1, 64, {PrevRow}, 0},
    MoveCase{"NextOffsetWrapsNegative", MAX32, 64, {NextOffset}, MIN32},
    MoveCase{"WrappedThenNextRowClamps", MAX32, 64, {NextOffset, NextRow}, 0},
    MoveCase{"NextRowPastLargestLandsOnZero", MAX32 - 10, 64, {NextRow}, 0},
    MoveCase{"NextColumnPastLargestLandsOnZero", MAX32 - 10, 64, {NextColumn}, 0},
    MoveCase{"NextColumnNearMinStaysClamped", MIN32, 64, {NextColumn}, 0},
    MoveCase{"PrevOffsetAtMinWrapsToMax", MIN32, 64, {PrevOffset}, MAX32},
    MoveCase{"PrevRowAtMinWrapsPositive", MIN32, 64, {PrevRow}, MAX32 - 63},
    MoveCase{"PrevPageUndoesWrappingNextPage", MAX32 - 100, 64, {NextPage, PrevPage}, MAX32 - 100},
    MoveCase{"HugeWidthColumnStepWrapsModulo", 0, MAX32, {NextColumn},
             static_cast<int32_t>(static_cast<uint32_t>(MAX32) * 55u)},
    MoveCase{"HugeWidthHasNoPageStep", 7, MAX32, {NextPage, PrevPage}, 7}
), [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

struct StepCase {
    int32_t width;
    uint32_t page;
};

// The expected values fit 620 / (width + 4) whole columns of width * 55 bytes: 620 / 68 gives 9 at
// width 64, 620 / 310 gives 2 at 306, and 620 / 621 gives 0 at 617. From MAX32 - 3 upward, width +
// 4 no longer fits in int32_t, yet the step must still be 0.
TEST(ViewState, PageStepCountsWholeColumnsOnly)
{
    const StepCase cases[] = {
        {1, 124 * 55}, {64, 9 * 64 * 55}, {67, 8 * 67 * 55}, {306, 2 * 306 * 55}, {307, 1 * 307 * 55},
        {616, 616 * 55}, {617, 0}, {10'000'000, 0}, {MAX32 - 3, 0}, {MAX32, 0},
    };
    for (const StepCase& c : cases) {
        ViewState view;
        view.width = c.width;
        EXPECT_EQ(PageStep(view), c.page) << "width " << c.width;
    }
}

TEST(ViewState, StepsIgnoreTheLayout)
{
    ViewState view;
    NextLayout(view);
    ASSERT_EQ(view.layout, LAYOUT_PACKED);
    NextColumn(view);
    EXPECT_EQ(view.offset, 64 * 55);
    NextPage(view);
    EXPECT_EQ(view.offset, 64 * 55 + 9 * 64 * 55);
}

TEST(ViewState, WidthStaysPositive)
{
    ViewState view;
    view.width = 1;
    DecreaseWidth(view);
    EXPECT_EQ(view.width, 1);
    // A rejected width leaves the earlier value in place, here 1, rather than falling back to the
    // default 64.
    for (int32_t rejected : {0, -5, MIN32}) {
        SetWidth(view, rejected);
        EXPECT_EQ(view.width, 1) << rejected;
    }
    SetWidth(view, 617);
    EXPECT_EQ(view.width, 617);
    DecreaseWidth(view);
    EXPECT_EQ(view.width, 616);
    SetWidth(view, MAX32);
    IncreaseWidth(view);
    EXPECT_EQ(view.width, MAX32);
}

TEST(ViewState, LayoutGoesUpWithoutLimitAndDownToZero)
{
    ViewState view;
    PrevLayout(view);
    EXPECT_EQ(view.layout, 0);
    NextLayout(view);
    NextLayout(view);
    EXPECT_EQ(view.layout, 2);
    PrevLayout(view);
    EXPECT_EQ(view.layout, 1);
    PrevLayout(view);
    EXPECT_EQ(view.layout, 0);
}

TEST(ViewState, ResetKeepsTheOffset)
{
    ViewState view;
    SetOffset(view, 0x1234);
    SetWidth(view, 100);
    NextLayout(view);
    ResetParameters(view);
    EXPECT_EQ(view.offset, 0x1234);
    EXPECT_EQ(view.width, 64);
    EXPECT_EQ(view.layout, 0);
    EXPECT_EQ(view.rowPitch, 8);
}

TEST(ViewState, SetOffsetTakesAnyValueUnclamped)
{
    ViewState view;
    SetOffset(view, static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(view.offset, MIN32);
    GoToAllOnes(view);
    EXPECT_EQ(view.offset, -1);
}

}
