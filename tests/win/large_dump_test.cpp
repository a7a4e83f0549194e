#include "viewer_window.h"

#include "dump_loader.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// A 32-bit program gets room for a dump this large only when linked large-address-aware.
TEST(LargeDump, OnePointFiveGibibytesLoad)
{
    const std::string path = MakeSparseFile("quarrow-large.fls", 1536LL << 20);
    ASSERT_FALSE(path.empty());

    DumpBuffer dump;
    LoadDump(dump, path.c_str());
    EXPECT_TRUE(dump.loaded);
    EXPECT_EQ(dump.size, 1536 << 20);
    CloseDump(dump);
    DeleteFileA(path.c_str());
}

}
