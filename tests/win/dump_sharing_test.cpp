#include "viewer_window.h"

#include "app_state.h"
#include "resource.h"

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

}  // namespace

TEST_F(ViewerWindowTest, OpenLoadsWhileOtherProgramsHoldTheFileAndLetsGoAfterwards)
{
    const std::vector<uint8_t> bytes = {0x0F, 0xF0, 0x5A};
    for (const OtherHandle& other : OTHER_HANDLES) {
        SCOPED_TRACE(other.what);
        const std::string path = WriteTempFile("quarrow_shared.fls", bytes);
        HANDLE hOther = CreateFileA(path.c_str(), other.dwAccess, other.dwShare, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(hOther, INVALID_HANDLE_VALUE);
        EXPECT_EQ(RunCommand(hWnd, CMD_OPEN, {ChooseFile(path)}), std::vector<std::string>{"Open"});
        CloseHandle(hOther);
        ASSERT_TRUE(dumpBuffer.loaded);
        EXPECT_EQ(std::vector<uint8_t>(dumpBuffer.data.get(), dumpBuffer.data.get() + dumpBuffer.size), bytes);
        EXPECT_TRUE(DeleteFileA(path.c_str())) << "the loaded file is still held: " << GetLastError();
    }
}
