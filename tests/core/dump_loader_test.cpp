/*
 * Checks how LoadDump, LoadDumpFromStream and CloseDump change a DumpBuffer: its bytes, size, path
 * and loaded flag. Most tests write real files into a folder of their own and load them by path.
 * Cases that files cannot easily produce, such as a wrong length or a file cut during loading, use
 * two stream buffers that answer the loader's seeks in their own way. Refused or failed loads are
 * mostly tried on a dump that already holds three bytes, so the tests also see the old data go.
 */
#include "dump_fixture.h"
#include "dump_loader.h"
#include "sparse_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The inner test stands on its own line because a preprocessor without __has_feature could not
// parse the call in a combined condition.
#define QUARROW_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUARROW_ASAN 1
#endif

#if defined(__unix__) && !defined(QUARROW_ASAN)
#include <sys/resource.h>
// Left undefined under AddressSanitizer, which reserves far more address space than a limit on it
// would allow.
#define QUARROW_CAN_LIMIT_MEMORY 1
#endif

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Needs a loaded dump: after a close `data` is null while `size` keeps its old value.
std::vector<uint8_t> Bytes(const DumpBuffer& dump)
{
    return std::vector<uint8_t>(dump.data.get(), dump.data.get() + dump.size);
}

// The library's resize_file is not used: under MinGW it first walks every volume of the
// system, which now and then brings the test down under Wine.
bool ShortenFile(const std::string& path, int64_t length)
{
#if defined(_WIN32)
    const int fd = _open(path.c_str(), _O_RDWR | _O_BINARY);
    if (fd < 0)
        return false;
    // _chsize_s returns 0 on success, and the result is kept so that the descriptor is closed
    // either way.
    const bool shortened = _chsize_s(fd, length) == 0;
    _close(fd);
    return shortened;
#else
    return truncate(path.c_str(), static_cast<off_t>(length)) == 0;
#endif
}

// A stream that claims a length of its own choosing but holds fewer bytes.
class ClaimingBuffer : public std::streambuf {
public:
    ClaimingBuffer(std::streamoff claimed, std::string held) : claimed_(claimed), held_(std::move(held))
    {
        // The get area points into held_. Once it is used up, the base class's underflow reports
        // the end of the stream, which makes the read come up short.
        setg(held_.data(), held_.data(), held_.data() + held_.size());
    }

protected:
    // Supports just what measuring and rewinding need. An offset of 0 from the end reports the
    // claimed length, from the beginning it makes the held bytes readable again, and from the
    // current place it returns the last position. Other offsets fail with -1.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        if (off != 0)
            return pos_type(off_type(-1));
        if (dir == std::ios_base::end)
            position_ = claimed_;
        if (dir == std::ios_base::beg) {
            position_ = 0;
            setg(held_.data(), held_.data(), held_.data() + held_.size());
        }
        // A claimed length of -1 comes out as the value that means a failed seek.
        return pos_type(position_);
    }
    // Only position 0 succeeds, since seekoff refuses nonzero offsets.
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    std::streamoff claimed_;
    std::streamoff position_ = 0;
    std::string held_;
};

// A file whose next read finds it cut to `keep` bytes, as if another program shortened it
// after the loader had measured it.
class ShrinkingFile : public std::filebuf {
public:
    ShrinkingFile(const std::string& path, int64_t keep) : path_(path), keep_(keep)
    {
        open(path, std::ios::in | std::ios::binary);
    }

protected:
    // Takes the first seek from the beginning as the sign that measuring is over. The real seek
    // runs first, so the caller gets a valid position, and the file is cut before the next read.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        const pos_type position = std::filebuf::seekoff(off, dir, which);
        if (dir == std::ios_base::beg && !shrunk_) {
            // Set before the attempt, so the file is cut, or the failure reported, only once.
            shrunk_ = true;
            if (!ShortenFile(path_, keep_))
                ADD_FAILURE() << "could not shorten the file";
        }
        return position;
    }

private:
    std::string path_;
    int64_t keep_;
    bool shrunk_ = false;
};

class LoadDumpTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A random folder name keeps test processes that run at the same time apart.
        std::random_device seed;
        folder_ = fs::temp_directory_path() / ("quarrow-test-" + std::to_string(seed()));
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The stream closes when the function returns, so the bytes are in the file before a test
    // loads it. Callers may use c_str() on the result directly, as the temporary string lives
    // until the LoadDump call ends.
    std::string MakeFile(const char* name, const std::vector<uint8_t>& bytes)
    {
        const fs::path path = folder_ / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    fs::path folder_;
    DumpBuffer dump;
};

TEST_F(LoadDumpTest, ReadsEveryByteUntranslated)
{
    // A text-mode read on Windows would turn "\r\n" into "\n" and stop at 0x1A.
    const std::vector<uint8_t> bytes = {'\r', '\n', 0x1A, 0x00, 0xFF, '\n', 0x1A};
    const std::string path = MakeFile("a.fls", bytes);
    LoadDump(dump, path.c_str());
    ASSERT_TRUE(dump.loaded);
    EXPECT_EQ(dump.size, 7);
    EXPECT_EQ(Bytes(dump), bytes);
    EXPECT_EQ(std::string(dump.path), path);
}

TEST_F(LoadDumpTest, EmptyFileLoads)
{
    LoadDump(dump, MakeFile("empty.fls", {}).c_str());
    EXPECT_TRUE(dump.loaded);
    // An empty file differs from no dump by the loaded flag, not by the size.
    EXPECT_EQ(dump.size, 0);
}

TEST_F(LoadDumpTest, NextFileReplacesThePrevious)
{
    LoadDump(dump, MakeFile("a.fls", {1, 2, 3}).c_str());
    LoadDump(dump, MakeFile("b.fls", {9, 8}).c_str());
    ASSERT_TRUE(dump.loaded);
    EXPECT_EQ(Bytes(dump), (std::vector<uint8_t>{9, 8}));
}

TEST_F(LoadDumpTest, MissingFileDropsTheLoadedDump)
{
    LoadDump(dump, MakeFile("a.fls", {1, 2, 3}).c_str());
    const std::string missing = (folder_ / "missing.fls").string();
    LoadDump(dump, missing.c_str());
    EXPECT_FALSE(dump.loaded);
    EXPECT_EQ(dump.data, nullptr);
    // The size still belongs to the dropped dump, while the path already names the missing file.
    EXPECT_EQ(dump.size, 3);
    EXPECT_EQ(std::string(dump.path), missing);
}

TEST_F(LoadDumpTest, PathBufferLoadsItself)
{
    const std::string path = MakeFile("self.fls", {5});
    // The argument is the dump's own path buffer, so the loader has to cope with source and
    // destination being the same memory.
    std::snprintf(dump.path, sizeof dump.path, "%s", path.c_str());
    LoadDump(dump, dump.path);
    ASSERT_TRUE(dump.loaded);
    EXPECT_EQ(Bytes(dump), std::vector<uint8_t>{5});
}

TEST_F(LoadDumpTest, CloseKeepsPathAndSize)
{
    // Closing must also work on a dump that was never loaded and, further down, on one already
    // closed.
    CloseDump(dump);
    EXPECT_FALSE(dump.loaded);
    const std::string path = MakeFile("a.fls", {1, 2, 3});
    LoadDump(dump, path.c_str());
    CloseDump(dump);
    EXPECT_FALSE(dump.loaded);
    EXPECT_EQ(dump.data, nullptr);
    EXPECT_EQ(dump.size, 3);
    EXPECT_EQ(std::string(dump.path), path);
    CloseDump(dump);
    EXPECT_FALSE(dump.loaded);
}

TEST_F(LoadDumpTest, LongPathIsCutToTheBuffer)
{
    const std::string path(400, 'x');
    LoadDump(dump, path.c_str());
    EXPECT_FALSE(dump.loaded);
    // 255 characters are kept, with the terminator after them.
    EXPECT_EQ(std::string(dump.path), path.substr(0, 255));
}

TEST_F(LoadDumpTest, FileLongerThanTheViewCanAddressIsNotLoaded)
{
    LoadDump(dump, MakeFile("a.fls", {1, 2, 3}).c_str());
    const std::string big = (folder_ / "big.fls").string();
    // 2^31 + 5 does not fit the 32-bit size, where it would turn negative.
    if (!MakeSparseFile(big, (int64_t{1} << 31) + 5))
        GTEST_SKIP() << "no room for a sparse file";
    LoadDump(dump, big.c_str());
    EXPECT_FALSE(dump.loaded);
    EXPECT_EQ(dump.data, nullptr);
}

TEST_F(LoadDumpTest, ShortReadShowsOnlyTheBytesRead)
{
    // Claims 10 bytes and holds 4, so the size must come from the bytes read and not from the
    // measured length.
    ClaimingBuffer buffer(10, "abcd");
    std::istream stream(&buffer);
    LoadDumpFromStream(dump, stream);
    ASSERT_TRUE(dump.loaded);
    EXPECT_EQ(dump.size, 4);
    EXPECT_EQ(Bytes(dump), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
}

TEST_F(LoadDumpTest, FileThatShrinksAfterMeasuringShowsOnlyTheBytesRead)
{
    const std::vector<uint8_t> bytes = RandomBytes(100'000, 3);
    const std::string path = MakeFile("shrinking.fls", bytes);
    {
        // The cut happens between measuring 100,000 bytes and reading them. The inner block closes
        // the file before the checks.
        ShrinkingFile file(path, 40'000);
        ASSERT_TRUE(file.is_open());
        std::istream stream(&file);
        LoadDumpFromStream(dump, stream);
    }
    ASSERT_TRUE(dump.loaded);
    EXPECT_EQ(dump.size, 40'000);
    EXPECT_EQ(Bytes(dump), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40'000));
}

TEST_F(LoadDumpTest, NeverWritesTheDump)
{
    const std::vector<uint8_t> bytes = RandomBytes(70'000, 5);
    const fs::path path = MakeFile("kept.fls", bytes);
    // A stamp one year back makes a write visible, since it would set the present time.
    const fs::file_time_type stamp = fs::last_write_time(path) - std::chrono::hours(24 * 365);
    fs::last_write_time(path, stamp);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    LoadDump(dump, path.string().c_str());
    EXPECT_TRUE(dump.loaded);
    CloseDump(dump);
    LoadDump(dump, path.string().c_str());
    CloseDump(dump);

    EXPECT_EQ(fs::last_write_time(path), stamp);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, bytes);
    // Windows refuses to delete a read-only file, so the teardown needs this permission back.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
}

// Run under LeakSanitizer, this shows that no load or close loses a block.
TEST_F(LoadDumpTest, ThousandLoadsAlternatingTwoFilesKeepOnlyTheLast)
{
    const std::vector<uint8_t> a = RandomBytes(300'000, 1);
    const std::vector<uint8_t> b = RandomBytes(200'001, 2);
    const std::string pathA = MakeFile("a.fls", a);
    const std::string pathB = MakeFile("b.fls", b);
    for (int i = 0; i < 1000; ++i) {
        const bool even = i % 2 == 0;
        LoadDump(dump, (even ? pathA : pathB).c_str());
        ASSERT_TRUE(dump.loaded) << i;
        ASSERT_EQ(dump.size, static_cast<int32_t>((even ? a : b).size())) << i;
        // Closing after every third load makes both files load over an open dump as well as over a
        // closed one.
        if (i % 3 == 0)
            CloseDump(dump);
    }
    // The last round, 999, is a multiple of 3 and closed its dump, so one more load is needed
    // before the bytes can be compared.
    LoadDump(dump, pathB.c_str());
    EXPECT_EQ(Bytes(dump), b);
}

TEST_F(LoadDumpTest, LengthsOutsideTheSizeAreRefused)
{
    // 2^31 is one more than the size can hold, 2^32 would become 0 if cut to 32 bits, and -1
    // stands for a failed measurement.
    for (std::streamoff claimed : {std::streamoff{1} << 31, std::streamoff{1} << 32, std::streamoff{-1}}) {
        LoadDump(dump, MakeFile("a.fls", {1, 2, 3}).c_str());
        ClaimingBuffer buffer(claimed, "abc");
        std::istream stream(&buffer);
        LoadDumpFromStream(dump, stream);
        EXPECT_FALSE(dump.loaded) << claimed;
        EXPECT_EQ(dump.data, nullptr) << claimed;
    }
}

TEST_F(LoadDumpTest, FailedAllocationLeavesNoDump)
{
#if defined(QUARROW_CAN_LIMIT_MEMORY)
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit tight = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    tight.rlim_cur = rlim_t{1} << 30;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
#elif !defined(_WIN32) || defined(_WIN64)
    // 32-bit Windows goes on without a limit, as a 2 GiB block does not fit its address space.
    GTEST_SKIP() << "cannot make a 2 GiB allocation fail here";
#endif
    LoadDump(dump, MakeFile("a.fls", {1, 2, 3}).c_str());
    // The largest length that fits the size, so it is the allocation that fails and not the range
    // check.
    ClaimingBuffer buffer(std::streamoff{0x7FFFFFFF}, "abc");
    std::istream stream(&buffer);
    LoadDumpFromStream(dump, stream);
#if defined(QUARROW_CAN_LIMIT_MEMORY)
    // Restored before the checks, so that they and later tests have memory again.
    setrlimit(RLIMIT_AS, &saved);
#endif
    EXPECT_FALSE(dump.loaded);
    EXPECT_EQ(dump.data, nullptr);
}

}
