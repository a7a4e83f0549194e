/*
 * Measures how fast SuggestWidths ranks widths for a drawn picture in each layout and for random
 * bytes, and how fast FindRegions scans a 16 MiB dump. Inputs are built before each timing loop,
 * so only the analysis call is timed. DoNotOptimize, or keeping the count for a counter, uses each
 * result so that the call is not dropped.
 */
#include "analysis/drawing.h"
#include "analysis/machine_code.h"
#include "dump_fixture.h"
#include "layout.h"
#include "region_finder.h"
#include "view_state.h"
#include "width_suggestion.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

constexpr size_t MIB = 1 << 20;

// A dump like a firmware image: machine code, noise, padding, and every 64 KiB a picture.
const std::vector<uint8_t>& Firmware()
{
    // Built on the first call and shared by reference afterwards, so the runs for both thread
    // settings scan the same bytes.
    static const std::vector<uint8_t> dump = [] {
        const std::vector<uint8_t> program = MachineCode(MIB, 5);
        const std::vector<uint8_t> noise = RandomBytes(MIB, 9);
        const std::vector<uint8_t> picture = Screen(128, 64, 1).ByteLayout();
        std::vector<uint8_t> bytes;
        for (size_t part = 0; bytes.size() < 16 * MIB; ++part) {
            const std::vector<uint8_t>& source = part % 3 == 0 ? noise : program;
            // The modulus keeps start + 60000 inside the source. With 1048576 bytes, part 25 gives
            // 1012575 % 988576 = 23999, so successive parts copy different stretches.
            const size_t start = (part * 40503) % (source.size() - 60000);
            bytes.insert(bytes.end(), source.begin() + start, source.begin() + start + 60000);
            bytes.insert(bytes.end(), 2048, part % 2 ? 0x00 : 0xFF);
            bytes.insert(bytes.end(), picture.begin(), picture.end());
        }
        // The loop adds whole parts and may overshoot, so the tail is cut, perhaps inside a part.
        bytes.resize(16 * MIB);
        return bytes;
    }();
    return dump;
}

// A picture as each layout stores it; the packed layout reads the byte layout's bytes.
std::vector<uint8_t> PictureIn(int32_t layout)
{
    const Drawing picture = Screen(128, 256, 0);
    if (layout == LAYOUT_BYTE_MSB)
        return picture.ByteMsbLayout();
    if (layout == LAYOUT_ROW || layout == LAYOUT_ROW_LSB)
        return picture.RowLayout(layout == LAYOUT_ROW_LSB);
    return picture.ByteLayout();
}

void WidthsOfPicture(benchmark::State& state)
{
    std::vector<uint8_t> span = PictureIn(static_cast<int32_t>(state.range(0)));
    // Cuts or zero-fills to 4096 bytes, the size WidthsOfNoise uses, so times compare across
    // layouts.
    span.resize(4096);
    for (auto _ : state)
        benchmark::DoNotOptimize(SuggestWidths(span, static_cast<int32_t>(state.range(0)), 5));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(span.size()));
}
BENCHMARK(WidthsOfPicture)
    ->Arg(LAYOUT_BYTE)
    ->Arg(LAYOUT_PACKED)
    ->Arg(LAYOUT_BYTE_MSB)
    ->Arg(LAYOUT_ROW)
    ->Arg(LAYOUT_ROW_LSB)
    ->Unit(benchmark::kMillisecond);

void WidthsOfNoise(benchmark::State& state)
{
    const std::vector<uint8_t> span = RandomBytes(4096, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(SuggestWidths(span, LAYOUT_BYTE, 5));
}
BENCHMARK(WidthsOfNoise)->Unit(benchmark::kMillisecond);

// Threads: 1, and one per core (argument 0).
void FindInFirmware(benchmark::State& state)
{
    const std::vector<uint8_t>& dump = Firmware();
    FindOptions options;
    options.threads = state.range(0) ? int32_t(state.range(0)) : int32_t(std::thread::hardware_concurrency());
    size_t found = 0;
    for (auto _ : state)
        found = FindRegions(dump, options).size();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dump.size()));
    state.counters["regions"] = double(found);
}
// Wall-clock time is needed because the main thread's CPU time would miss work done on other
// threads.
BENCHMARK(FindInFirmware)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}

BENCHMARK_MAIN();
