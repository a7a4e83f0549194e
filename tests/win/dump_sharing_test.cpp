#include "viewer_window.h"

#include "dump_fixture.h"
#include "dump_loader.h"

namespace {

struct OtherHandle {
    const char* what;
    DWORD dwAccess;
    DWORD dwShare;
};

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Another program holding the dump open in any of these ways must not keep it from loading.
const OtherHandle OTHER_HANDLES[] = {
    {"a reader that lets nobody write", GENERIC_READ, FILE_SHARE_READ},
    {"a writer", GENERIC_READ | GENERIC_WRITE, SHARE_ALL},
    {"a program that may delete or rename it", GENERIC_READ | DELETE, SHARE_ALL},
};

TEST(DumpSharing, LoadsWhileOtherProgramsHoldTheFileAndLetsGoAfterwards)
{
    const std::vector<uint8_t> bytes = RandomBytes(10'000, 8);
    for (const OtherHandle& other : OTHER_HANDLES) {
        SCOPED_TRACE(other.what);
        const std::string path = WriteTempFile("quarrow_shared.fls", bytes);
        HANDLE hOther = CreateFileA(path.c_str(), other.dwAccess, other.dwShare, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(hOther, INVALID_HANDLE_VALUE);
        DumpBuffer dump;
        LoadDump(dump, path.c_str());
        CloseHandle(hOther);
        ASSERT_TRUE(dump.loaded);
        EXPECT_EQ(std::vector<uint8_t>(dump.data.get(), dump.data.get() + dump.size), bytes);
        EXPECT_TRUE(DeleteFileA(path.c_str())) << "the loaded file is still held: " << GetLastError();
    }
}

}  // namespace
