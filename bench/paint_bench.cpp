/*
 * Benchmarks PaintPage over a fixed client area with different contents, layouts, widths and
 * offsets. Each benchmark hands its dump and view settings to PaintOnce, which paints into a
 * target that only counts pixels, so no real drawing is timed. The count is reported beside the
 * time.
 */
#include "dump_fixture.h"
#include "page_painter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class CountingTarget : public PaintTarget {
public:
    uint64_t pixels = 0;
    void SetBlackPixel(int32_t, int32_t) override { ++pixels; }
    void DrawCenteredText(const char*, const PixelRect&) override {}
};

constexpr PixelRect CLIENT = {0, 0, 684, 451};

const DumpBuffer& RandomDump()
{
    static const DumpBuffer dump = MakeDump(RandomBytes(64 << 20, 1), "C:\\dumps\\random.fls");
    return dump;
}

const DumpBuffer& FullDump()
{
    // With all bits set, no cell that shows dump data is blank, unlike the random dump.
    static const DumpBuffer dump = MakeDump(std::vector<uint8_t>(1 << 20, 0xFF));
    return dump;
}

void PaintOnce(benchmark::State& state, const DumpBuffer& dump, int32_t width, int32_t layout, int32_t offset = 0)
{
    ViewState view;
    view.offset = offset;
    view.width = width;
    view.layout = layout;
    uint64_t pixels = 0;
    for (auto _ : state) {
        // A new target for each iteration keeps the count to one page; a shared one would add up
        // all iterations.
        CountingTarget target;
        PaintPage(view, dump, CLIENT, "", target);
        pixels = target.pixels;
        benchmark::DoNotOptimize(pixels);
    }
    state.counters["pixels"] = static_cast<double>(pixels);
}

void BM_DenseRandomPage(benchmark::State& state)
{
    PaintOnce(state, RandomDump(), 64, static_cast<int32_t>(state.range(0)));
}
BENCHMARK(BM_DenseRandomPage)->ArgName("layout")->Arg(LAYOUT_BYTE)->Arg(LAYOUT_PACKED)->Unit(benchmark::kMicrosecond);

void BM_AllSetPage(benchmark::State& state)
{
    // The dump is an argument, so it is built before PaintOnce starts its loop.
    PaintOnce(state, FullDump(), 64, static_cast<int32_t>(state.range(0)));
}
BENCHMARK(BM_AllSetPage)->ArgName("layout")->Arg(LAYOUT_BYTE)->Arg(LAYOUT_PACKED)->Unit(benchmark::kMicrosecond);

// The cost must follow the visible cells, not the width.
void BM_Width(benchmark::State& state)
{
    PaintOnce(state, RandomDump(), static_cast<int32_t>(state.range(0)), LAYOUT_BYTE);
}
BENCHMARK(BM_Width)
    ->ArgName("width")
    ->Arg(1)
    ->Arg(64)
    ->Arg(616)
    ->Arg(617)
    ->Arg(100'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMicrosecond);

// A few bytes before the end: one partly filled column, then nothing more to fetch.
void BM_NearTheEnd(benchmark::State& state)
{
    const DumpBuffer& dump = RandomDump();
    // Starts five bytes before the end: a dump of 67108864 bytes is painted from offset 67108859.
    PaintOnce(state, dump, 64, static_cast<int32_t>(state.range(0)), dump.size - 5);
}
BENCHMARK(BM_NearTheEnd)->ArgName("layout")->Arg(LAYOUT_BYTE)->Arg(LAYOUT_PACKED)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
