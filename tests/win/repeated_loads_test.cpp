/*
 * Loads two files in turn into the shared dump, with a repaint or a close now and then, and
 * compares the memory use of the process before and after a thousand rounds.
 */
#include "viewer_window.h"

#include "app_state.h"
#include "dump_fixture.h"
#include "resource.h"
#include "shared_file.h"

#include <psapi.h>

namespace {

PROCESS_MEMORY_COUNTERS MemoryCounters()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    // GetProcessMemoryInfo needs the structure's size filled in beforehand.
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

}  // namespace

// A load, close or paint that kept its memory would add far more than half a megabyte over
// these thousand loads.
TEST_F(ViewerWindowTest, ThousandLoadsAndClosesKeepTheMemoryFlat)
{
    // The files hold 1 MiB and 1.5 MiB, so successive loads differ in size.
    const std::string pathA = WriteTempFile("quarrow_a.fls", RandomBytes(1 << 20, 1));
    const std::string pathB = WriteTempFile("quarrow_b.fls", RandomBytes(3 << 19, 2));
    const auto cycle = [&](int i) {
        LoadSharedDump(dumpBuffer, (i % 2 == 0 ? pathA : pathB).c_str());
        ASSERT_TRUE(dumpBuffer.loaded);
        if (i % 10 == 0) {
            InvalidateRect(hWnd, nullptr, TRUE);
            UpdateWindow(hWnd);
        }
        // In the other rounds the next load meets a dump that is still loaded, so replacing is
        // exercised as well as closing.
        if (i % 3 == 0) {
            SendMessageA(hWnd, WM_COMMAND, CMD_CLOSE, 0);
        }
    };
    // Warm-up rounds, so that memory taken once on first use is already part of the first reading.
    for (int i = 0; i < 20; ++i) {
        cycle(i);
    }
    const PROCESS_MEMORY_COUNTERS before = MemoryCounters();
    for (int i = 20; i < 1020; ++i) {
        cycle(i);
    }
    const PROCESS_MEMORY_COUNTERS after = MemoryCounters();
    // 524288 bytes, half the size of the smaller file.
    constexpr SIZE_T SLACK = SIZE_T{1} << 19;
    EXPECT_LT(after.PagefileUsage, before.PagefileUsage + SLACK)
        << "private bytes " << before.PagefileUsage << " before, " << after.PagefileUsage << " after";
    EXPECT_LT(after.WorkingSetSize, before.WorkingSetSize + SLACK)
        << "working set " << before.WorkingSetSize << " before, " << after.WorkingSetSize << " after";
    DeleteFileA(pathA.c_str());
    DeleteFileA(pathB.c_str());
}
