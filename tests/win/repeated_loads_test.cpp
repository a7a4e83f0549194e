#include "viewer_window.h"

#include "app_state.h"
#include "dump_fixture.h"
#include "resource.h"

#include <psapi.h>

namespace {

SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

}  // namespace

// A load, close or paint that kept its memory would add far more than half a megabyte over
// these thousand loads.
TEST_F(ViewerWindowTest, ThousandLoadsAndClosesKeepTheMemoryFlat)
{
    const std::string pathA = WriteTempFile("quarrow_a.fls", RandomBytes(1 << 20, 1));
    const std::string pathB = WriteTempFile("quarrow_b.fls", RandomBytes(3 << 19, 2));
    const auto cycle = [&](int i) {
        LoadDump(dumpBuffer, (i % 2 == 0 ? pathA : pathB).c_str());
        ASSERT_TRUE(dumpBuffer.loaded);
        if (i % 10 == 0) {
            InvalidateRect(hWnd, nullptr, TRUE);
            UpdateWindow(hWnd);
        }
        if (i % 3 == 0) {
            SendMessageA(hWnd, WM_COMMAND, CMD_CLOSE, 0);
        }
    };
    for (int i = 0; i < 20; ++i) {
        cycle(i);
    }
    const SIZE_T before = PrivateBytes();
    for (int i = 20; i < 1020; ++i) {
        cycle(i);
    }
    const SIZE_T after = PrivateBytes();
    EXPECT_LT(after, before + (SIZE_T{1} << 19)) << "private bytes " << before << " before, " << after << " after";
    DeleteFileA(pathA.c_str());
    DeleteFileA(pathB.c_str());
}
