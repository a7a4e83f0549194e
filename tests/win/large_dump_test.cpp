#include "dump_loader.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// A 32-bit program gets room for a dump this large only when linked large-address-aware.
TEST(LargeDump, OnePointFiveGibibytesLoad)
{
    char szFolder[MAX_PATH];
    GetTempPathA(MAX_PATH, szFolder);
    const std::string path = std::string(szFolder) + "quarrow-large.fls";
    HANDLE hFile = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    DWORD dwIgnored;
    DeviceIoControl(hFile, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &dwIgnored, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = 1536LL << 20;
    const bool bSized = SetFilePointerEx(hFile, size, nullptr, FILE_BEGIN) && SetEndOfFile(hFile);
    CloseHandle(hFile);
    ASSERT_TRUE(bSized);

    DumpBuffer dump;
    LoadDump(dump, path.c_str());
    EXPECT_TRUE(dump.loaded);
    EXPECT_EQ(dump.size, 1536 << 20);
    CloseDump(dump);
    DeleteFileA(path.c_str());
}

}
