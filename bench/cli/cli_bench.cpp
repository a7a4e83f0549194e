/*
 * Times the way from a dump to a PNG in three benchmarks: painting alone, encoding alone and both
 * together. They share one random dump, and encoded output goes to a null device, so the separate
 * figures can be set against the combined one.
 */
#include "dump_fixture.h"
#include "one_bit_picture.h"
#include "png_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// A dense page: random bytes set about half of the page's bits.
const DumpBuffer& RandomDump()
{
    static const DumpBuffer dump = MakeDump(RandomBytes(1 << 20, 1), "random.bin");
    return dump;
}

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Encoding writes to the null device, so that no disk is measured.
std::unique_ptr<std::FILE, FileCloser> NullFile()
{
    return std::unique_ptr<std::FILE, FileCloser>(std::fopen("/dev/null", "wb"));
}

void BM_PaintDensePage(benchmark::State& state)
{
    OneBitPicture picture;
    for (auto _ : state) {
        PaintPicture(ViewState{}, RandomDump(), false, picture);
        benchmark::DoNotOptimize(picture.bits.data());
    }
}
BENCHMARK(BM_PaintDensePage)->Unit(benchmark::kMicrosecond);

void BM_EncodeDensePage(benchmark::State& state)
{
    OneBitPicture picture;
    // Painted once ahead of the loop, so that only EncodePng is timed.
    PaintPicture(ViewState{}, RandomDump(), false, picture);
    const auto out = NullFile();
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodePng(picture, static_cast<int32_t>(state.range(0)), out.get(), error));
}
BENCHMARK(BM_EncodeDensePage)->ArgName("scale")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_DensePageToPng(benchmark::State& state)
{
    OneBitPicture picture;
    const auto out = NullFile();
    std::string error;
    for (auto _ : state) {
        PaintPicture(ViewState{}, RandomDump(), false, picture);
        // Scale 1, so this compares with BM_PaintDensePage plus BM_EncodeDensePage at scale 1.
        benchmark::DoNotOptimize(EncodePng(picture, 1, out.get(), error));
    }
}
BENCHMARK(BM_DensePageToPng)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
