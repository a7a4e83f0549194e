#include "viewer_window.h"

#include "app_state.h"
#include "dump_fixture.h"
#include "resource.h"
#include "sparse_file.h"

#include <bit>
#include <numeric>
#include <optional>

namespace {

using PixelList = std::vector<std::pair<int32_t, int32_t>>;

struct OddFile {
    const char* name;
    std::vector<uint8_t> bytes;
    bool bPacked;
    PixelList exact;
};

// Every byte of these lies on the first page, so the page shows each set bit once and nothing
// more; where the pixels are listed, the painter sets exactly those, in that order.
const OddFile ODD_FILES[] = {
    {"empty", {}, false, {}},
    {"one byte", {0x80}, false, {{0, 7}}},
    {"one byte, packed", {0x81}, true, {{0, 0}, {1, 3}}},
    // The missing third byte of the only cell leaves its lower right column blank.
    {"two bytes, packed", {0x21, 0x01}, true, {{0, 4}, {0, 0}, {1, 1}}},
    // A full row of 32 cells, then a last cell missing two bytes or one.
    {"97 bytes, packed", RandomBytes(97, 4), true, {}},
    {"98 bytes, packed", RandomBytes(98, 5), true, {}},
    {"a row and a bit", RandomBytes(70, 6), false, {}},
};

size_t CountSetBits(const std::vector<uint8_t>& bytes)
{
    return std::accumulate(bytes.begin(), bytes.end(), size_t{0},
                           [](size_t n, uint8_t b) { return n + static_cast<size_t>(std::popcount(b)); });
}

// Takes every free stretch of the address space of 64 MiB or more, so that no dump of that
// size can be allocated, while the Open dialog still finds room for its own needs.
class AddressSpaceTaken {
public:
    AddressSpaceTaken()
    {
        for (SIZE_T size = SIZE_T{1} << 30; size >= (SIZE_T{64} << 20); size /= 2) {
            while (void* p = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) {
                blocks.push_back(p);
            }
        }
    }
    ~AddressSpaceTaken()
    {
        for (void* p : blocks) {
            VirtualFree(p, 0, MEM_RELEASE);
        }
    }
    AddressSpaceTaken(const AddressSpaceTaken&) = delete;
    AddressSpaceTaken& operator=(const AddressSpaceTaken&) = delete;

private:
    std::vector<void*> blocks;
};

}  // namespace

TEST_F(ViewerWindowTest, OddSizedFilesShowEachSetBitOnceAndNothingPastTheEnd)
{
    for (const OddFile& f : ODD_FILES) {
        SCOPED_TRACE(f.name);
        OpenFile(WriteTempFile("quarrow_odd.fls", f.bytes));
        if (f.bPacked) {
            PressKey(hWnd, VK_DOWN, true);
            ASSERT_EQ(viewState.layout, LAYOUT_PACKED);
        }
        const RecordingTarget calls = RecordPaint(hWnd);
        EXPECT_EQ(calls.pixels.size(), CountSetBits(f.bytes));
        if (!f.exact.empty()) {
            EXPECT_EQ(calls.pixels, f.exact);
        }
        ExpectPictureOfCalls(PaintWholeClient(hWnd), calls);
    }
}

TEST_F(ViewerWindowTest, FilesTooLargeToHoldShowThePrompt)
{
    struct TooLarge {
        std::string path;
        int64_t length;
        bool bTakeAddressSpace;
    };
    const TooLarge files[] = {
        {TempPath("quarrow_too_long.fls"), (int64_t{1} << 31) + 5, false},
        {TempPath("quarrow_too_big.fls"), int64_t{256} << 20, true},
    };
    for (const TooLarge& f : files) {
        SCOPED_TRACE(f.path);
        ASSERT_TRUE(MakeSparseFile(f.path, f.length));
        OpenFile(WriteTempFile("quarrow_before.fls", {0xFF}));
        {
            std::optional<AddressSpaceTaken> taken;
            if (f.bTakeAddressSpace) {
                taken.emplace();
            }
            ASSERT_EQ(RunCommand(hWnd, CMD_OPEN, {ChooseFile(f.path)}), std::vector<std::string>{"Open"});
        }
        EXPECT_FALSE(dumpBuffer.loaded);
        EXPECT_EQ(dumpBuffer.data, nullptr);
        const Painted painted = PaintWholeClient(hWnd);
        ASSERT_EQ(painted.texts.size(), 1u);
        EXPECT_EQ(painted.texts[0].text, "Open a flash file!");
        ExpectPictureOfCalls(painted, RecordPaint(hWnd));
        DeleteFileA(f.path.c_str());
    }
}
