// Paints random view states over random small dumps and compares every call with a painter
// that walks the page cell by cell, exactly as the page is defined, skipping nothing but the
// cells past the end of the dump: the viewer's page in its own layouts, and the companion's
// cells in all five. The dump is allocated to its exact size, so AddressSanitizer
// catches a read beyond it.

#include "fuzz_input.h"
#include "page_painter.h"
#include "recording_target.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Op = void (*)(ViewState&);

constexpr Op OPS[] = {
    PrevOffset, NextOffset, GoToOffsetZero, PrevRow, NextRow, PrevColumn, NextColumn,
    PrevPage, NextPage, IncreaseWidth, DecreaseWidth, NextLayout, PrevLayout, ResetParameters,
};
constexpr size_t OP_COUNT = sizeof OPS / sizeof OPS[0];
constexpr size_t MAX_OPS = 8;

// The page as defined: every row of every started column, every cell of every row, the bytes
// at or past the end left blank. Coordinates run in 64 bits so that no cell wraps.
struct ModelPixel {
    int64_t x;
    int64_t y;
    int64_t cellX;
    int64_t cellY;
};

// Pixels within a cell come in the painter's order: a byte's bits from the least significant.
void PaintModel(const ViewState& view, const std::vector<uint8_t>& bytes, std::vector<ModelPixel>& pixels)
{
    pixels.clear();
    const uint64_t size = bytes.size();
    const auto bit = [&](uint64_t index, int k) { return index < size && (bytes[index] >> k & 1) != 0; };
    const bool rows = view.layout == LAYOUT_ROW || view.layout == LAYOUT_ROW_LSB;
    const int64_t columnWidth = int64_t{view.width} * (rows ? 8 : 1);
    uint64_t p = static_cast<uint32_t>(view.offset);
    for (int64_t x0 = 0; x0 < PAGE_WIDTH && p < size; x0 += columnWidth + COLUMN_GAP) {
        if (view.layout == LAYOUT_BYTE || view.layout == LAYOUT_BYTE_MSB) {
            for (int64_t y0 = 0; y0 < PAGE_HEIGHT; y0 += view.rowPitch) {
                for (int64_t x = x0; x < x0 + view.width && p < size; ++x, ++p)
                    for (int k = 0; k < 8; ++k)
                        if (bit(p, k))
                            pixels.push_back({x, y0 + (view.layout == LAYOUT_BYTE ? k : 7 - k), x, y0});
            }
        } else if (rows) {
            // One pixel tall rows of whole bytes, eight pixels each.
            for (int64_t y = 0; y < PAGE_HEIGHT; y += int64_t{view.rowPitch} - 7) {
                for (int64_t x = x0; x < x0 + columnWidth && p < size; x += 8, ++p)
                    for (int k = 0; k < 8; ++k)
                        if (bit(p, k))
                            pixels.push_back({x + (view.layout == LAYOUT_ROW ? 7 - k : k), y, x, y});
            }
        } else if (view.layout == LAYOUT_PACKED) {
            for (int64_t y0 = 0; y0 < PAGE_HEIGHT; y0 += int64_t{view.rowPitch} + 4) {
                for (int64_t x = x0; x < x0 + view.width && p < size; x += 2, p += 3) {
                    for (int k = 0; k < 8; ++k) {
                        if (bit(p + 1, k))
                            pixels.push_back({x, y0 + 4 + k, x, y0});
                        if (bit(p + 2, k))
                            pixels.push_back({x + 1, y0 + 4 + k, x, y0});
                    }
                    for (int k = 0; k < 4; ++k) {
                        if (bit(p, k))
                            pixels.push_back({x, y0 + k, x, y0});
                        if (bit(p, k + 4))
                            pixels.push_back({x + 1, y0 + k, x, y0});
                    }
                }
            }
        }
    }
}

// A cell the painter may skip lies wholly right of or below the client area; a packed cell that
// reaches into it is drawn whole. So the painter must give exactly the model's pixels of every
// cell with any pixel in the client area, in the model's order, and only pixels of the model.
void CheckAgainstModel(const ViewState& view, const std::vector<uint8_t>& bytes, const PixelRect& client,
                       const RecordingTarget& target)
{
    // Kept from run to run: fresh pages for every run would cost more than the painting.
    static std::vector<ModelPixel> model;
    PaintModel(view, bytes, model);
    size_t next = 0;
    for (const ModelPixel& pixel : model) {
        const bool mayBeSkipped = pixel.cellX >= client.right || pixel.cellY >= client.bottom;
        const bool drawn = next < target.pixels.size() && target.pixels[next].first == pixel.x &&
                           target.pixels[next].second == pixel.y;
        if (drawn)
            ++next;
        else if (!mayBeSkipped)
            Fail();
    }
    if (next != target.pixels.size())
        Fail();
}

}

// The input: offset (4 bytes), width (4), layout (1), client right (2) and bottom (2), a count of
// navigation ops and one byte per op; the rest is the dump. The viewer's page is checked in the
// layout its keys reach (its layouts 2 and 3 draw nothing), the companion's cells in the layout
// the byte names of the five.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    ViewState view;
    SetOffset(view, static_cast<int32_t>(input.Take(4)));
    SetWidth(view, std::max<int32_t>(1, static_cast<int32_t>(input.Take(4) & 0x7FFFFFFFu)));
    const uint32_t layoutByte = input.Take(1);
    view.layout = static_cast<int32_t>(layoutByte & 3u);
    const PixelRect client = {0, 0, static_cast<int32_t>(input.Take(2) % 1024), static_cast<int32_t>(input.Take(2) % 1024)};
    const size_t opCount = input.Take(1) % (MAX_OPS + 1);
    for (size_t i = 0; i < opCount; ++i)
        OPS[input.Take(1) % OP_COUNT](view);

    const std::vector<uint8_t> bytes(input.Rest(), input.Rest() + input.RestSize());
    DumpBuffer dump;
    dump.size = static_cast<int32_t>(bytes.size());
    dump.data.reset(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), dump.data.get());
    dump.loaded = true;

    static RecordingTarget target;
    target.pixels.clear();
    target.texts.clear();
    PaintPage(view, dump, client, "", target);
    if (view.layout == LAYOUT_BYTE || view.layout == LAYOUT_PACKED)
        CheckAgainstModel(view, bytes, client, target);
    else if (!target.pixels.empty())
        Fail();
    const PixelRect& rect = target.texts.empty() ? client : target.texts[0].rect;
    if (target.texts.size() != 1 || rect.left != STATUS_RECT.left || rect.top != STATUS_RECT.top ||
        rect.right != STATUS_RECT.right || rect.bottom != STATUS_RECT.bottom)
        Fail();

    ViewState companion = view;
    companion.layout = static_cast<int32_t>((layoutByte >> 2) % LAYOUT_COUNT);
    target.pixels.clear();
    PaintCells(companion, bytes, client, target);
    CheckAgainstModel(companion, bytes, client, target);
    return 0;
}
