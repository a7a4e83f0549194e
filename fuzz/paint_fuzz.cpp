#include "number_input.h"
#include "page_painter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using Op = void (*)(ViewState&);

constexpr Op OPS[] = {PrevOffset, NextOffset,    GoToOffsetZero, PrevRow,    NextRow,    PrevColumn,
                      NextColumn, PrevPage,      NextPage,       IncreaseWidth, DecreaseWidth, NextLayout,
                      PrevLayout, ResetParameters};
constexpr size_t OP_COUNT = sizeof OPS / sizeof OPS[0];
constexpr size_t SCRIPT_BYTES = 24;

// Every pixel must lie in a started column and above the status line.
class CheckingTarget : public PaintTarget {
public:
    explicit CheckingTarget(const ViewState& view) : view_(view) {}
    void SetBlackPixel(int32_t x, int32_t y) override
    {
        if (x < 0 || y < 0 || y >= STATUS_RECT.top || int64_t{x} > int64_t{PAGE_WIDTH} + view_.width)
            __builtin_trap();
    }
    void DrawCenteredText(const char*, const PixelRect&) override {}

private:
    const ViewState& view_;
};

int32_t Read32(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return static_cast<int32_t>(value);
}

}

// The first bytes script the view (an op per byte, or a typed offset or width
// from the next four); the rest is the dump.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t scriptSize = size < SCRIPT_BYTES ? size : SCRIPT_BYTES;
    ViewState view;
    for (size_t i = 0; i < scriptSize; ++i) {
        const uint8_t op = data[i];
        if (op < 2 * OP_COUNT) {
            OPS[op % OP_COUNT](view);
        } else if (i + 4 < scriptSize) {
            const int32_t value = Read32(data + i + 1);
            if (op & 1)
                SetOffset(view, value);
            else
                SetWidth(view, value);
            i += 4;
        }
    }

    DumpBuffer dump;
    dump.size = static_cast<int32_t>(size - scriptSize);
    dump.data.reset(new uint8_t[static_cast<size_t>(dump.size)]);
    std::memcpy(dump.data.get(), data + scriptSize, static_cast<size_t>(dump.size));
    dump.loaded = true;

    CheckingTarget target(view);
    PaintPage(view, dump, {0, 0, 684, 451}, "", target);

    const std::string text(reinterpret_cast<const char*>(data), size);
    ScanHexNumber(text.c_str());
    ScanDecimalNumber(text.c_str());
    return 0;
}
