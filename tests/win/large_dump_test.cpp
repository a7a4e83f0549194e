#include "viewer_window.h"

#include "app_state.h"
#include "shared_file.h"
#include "sparse_file.h"

#include <fstream>

namespace {

// The characteristics of the file header of a Windows program.
WORD ProgramCharacteristics(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    IMAGE_DOS_HEADER dos = {};
    file.read(reinterpret_cast<char*>(&dos), sizeof dos);
    IMAGE_FILE_HEADER header = {};
    file.seekg(dos.e_lfanew + sizeof(DWORD));
    file.read(reinterpret_cast<char*>(&header), sizeof header);
    EXPECT_TRUE(file) << "cannot read " << path;
    return header.Characteristics;
}

// A 32-bit program gets room for a dump this large only when linked large-address-aware.
TEST(LargeDump, OnePointFiveGibibytesLoadInALargeAddressAwareProgram)
{
    EXPECT_NE(ProgramCharacteristics(QUARROW_PROGRAM) & IMAGE_FILE_LARGE_ADDRESS_AWARE, 0) << QUARROW_PROGRAM;

    // This executable is linked as the program is, and loads as the Open command does.
    const std::string path = TempPath("quarrow-large.fls");
    ASSERT_TRUE(MakeSparseFile(path, int64_t{1536} << 20));
    LoadSharedDump(dumpBuffer, path.c_str());
    EXPECT_TRUE(dumpBuffer.loaded);
    EXPECT_EQ(dumpBuffer.size, 1536 << 20);
    CloseDump(dumpBuffer);
    DeleteFileA(path.c_str());
}

}  // namespace
