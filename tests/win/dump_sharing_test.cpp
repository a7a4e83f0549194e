/*
 * Checks that a dump loads while another program has it open, and that SharedFileBuf keeps its
 * stream position right. The first test opens a temporary file through a second handle, runs the
 * Open command, closes that handle, then compares the loaded bytes and deletes the file. The
 * second reads and seeks through a std::istream over a five-byte file, then tries a name with no
 * file.
 */
#include "viewer_window.h"

#include "app_state.h"
#include "resource.h"
#include "shared_file.h"

#include <istream>

namespace {

struct OtherHandle {
    const char* what;
    DWORD dwAccess;
    DWORD dwShare;
};

// A handle opened with this refuses nothing, so whether the load succeeds depends on the sharing
// the loader itself allows.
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
        // Closed before the delete below: the first handle in the table does not share deletion
        // and would make DeleteFileA fail.
        CloseHandle(hOther);
        ASSERT_TRUE(dumpBuffer.loaded);
        EXPECT_EQ(std::vector<uint8_t>(dumpBuffer.data.get(), dumpBuffer.data.get() + dumpBuffer.size), bytes);
        EXPECT_TRUE(DeleteFileA(path.c_str())) << "the loaded file is still held: " << GetLastError();
    }
}

// Small reads go through the stream's own buffer, large ones past it: positions agree either way.
TEST(SharedFileBuf, ReadsAndSeeksAlikeThroughItsBufferAndPastIt)
{
    const std::string path = WriteTempFile("quarrow_stream.fls", {10, 11, 12, 13, 14});
    SharedFileBuf file(path.c_str());
    std::istream stream(&file);
    char bytes[4] = {};

    EXPECT_EQ(stream.get(), 10);
    EXPECT_EQ(stream.tellg(), 1);
    stream.read(bytes, 3);
    EXPECT_EQ(std::vector<char>(bytes, bytes + 3), (std::vector<char>{11, 12, 13}));
    EXPECT_EQ(stream.tellg(), 4);
    stream.seekg(-2, std::ios::cur);
    EXPECT_EQ(stream.get(), 12);
    stream.seekg(-1, std::ios::end);
    EXPECT_EQ(stream.get(), 14);
    EXPECT_EQ(stream.get(), std::char_traits<char>::eof());
    // Reading past the end set eofbit and failbit, and seekg does nothing while failbit is set.
    stream.clear();
    stream.seekg(0, std::ios::beg);
    EXPECT_EQ(stream.read(bytes, 4).gcount(), 4);
    EXPECT_EQ(bytes[0], 10);

    EXPECT_EQ(std::istream(&file).seekg(0, std::ios::end).tellg(), 5);
    SharedFileBuf missing(TempPath("quarrow_missing.fls").c_str());
    // With no file the seek fails, and tellg reports -1 on a failed stream.
    EXPECT_EQ(std::istream(&missing).seekg(0, std::ios::end).tellg(), -1);
}
