#include "page_painter.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace {

constexpr int STATUS_TEXT_SIZE = 1000;
constexpr int32_t PACKED_CELL_WIDTH = 2;
constexpr int32_t PACKED_ROW_EXTRA = 4;

// Byte indices run in 64 bits: a huge width must not wrap them back into the dump.
struct ByteSource {
    const uint8_t* data;
    uint64_t size;

    uint8_t At(uint64_t index) const { return index < size ? data[index] : 0; }
};

// The client area starts at 0, 0 and no cell lies left of or above it, so only
// its right and bottom edges decide which cells are worth drawing.
void PaintByteColumn(const ViewState& view, const ByteSource& bytes, int64_t x0, uint64_t& p,
                     const PixelRect& clip, PaintTarget& target)
{
    const uint64_t rowBytes = static_cast<uint32_t>(view.width);
    const int64_t visibleEnd = std::min<int64_t>(x0 + view.width, clip.right);
    for (int64_t y0 = 0; y0 < PAGE_HEIGHT; y0 += view.rowPitch) {
        const uint64_t rowStart = p;
        p += rowBytes;
        if (rowStart >= bytes.size)
            return;
        if (y0 >= clip.bottom)
            continue;
        for (int64_t x = x0; x < visibleEnd; ++x) {
            const uint64_t index = rowStart + static_cast<uint64_t>(x - x0);
            if (index >= bytes.size)
                return;
            // Visiting only the set bits, lowest first, spares a mispredicted branch per clear bit.
            for (unsigned b = bytes.data[index]; b != 0; b &= b - 1)
                target.SetBlackPixel(static_cast<int32_t>(x), static_cast<int32_t>(y0 + std::countr_zero(b)));
        }
    }
}

// Puts bit k of v at bit 2k, so that two bytes interleave into one mask.
constexpr unsigned SpreadBits(unsigned v)
{
    v = (v | (v << 4)) & 0x0F0Fu;
    v = (v | (v << 2)) & 0x3333u;
    return (v | (v << 1)) & 0x5555u;
}

// Bit 2k of the mask is pixel row k of column x, bit 2k + 1 that of column x + 1;
// lowest first gives row by row, left pixel before right.
void PaintInterleaved(unsigned mask, int32_t x, int32_t top, PaintTarget& target)
{
    for (; mask != 0; mask &= mask - 1) {
        const int bit = std::countr_zero(mask);
        target.SetBlackPixel(x + (bit & 1), top + bit / 2);
    }
}

void PaintPackedCell(uint8_t b0, uint8_t b1, uint8_t b2, int32_t x, int32_t y0, PaintTarget& target)
{
    PaintInterleaved(SpreadBits(b1) | SpreadBits(b2) << 1, x, y0 + PACKED_ROW_EXTRA, target);
    PaintInterleaved(SpreadBits(b0 & 0x0Fu) | SpreadBits(b0 >> 4u) << 1, x, y0, target);
}

void PaintPackedColumn(const ViewState& view, const ByteSource& bytes, int64_t x0, uint64_t& p,
                       const PixelRect& clip, PaintTarget& target)
{
    const uint64_t cellsPerRow = (static_cast<uint64_t>(static_cast<uint32_t>(view.width)) + 1) / 2;
    const uint64_t rowBytes = cellsPerRow * 3;
    const int64_t visibleSpan = std::max<int64_t>(0, clip.right - x0);
    const uint64_t visibleCells =
        std::min<uint64_t>(cellsPerRow, static_cast<uint64_t>(visibleSpan + 1) / PACKED_CELL_WIDTH);
    const int64_t pitch = int64_t{view.rowPitch} + PACKED_ROW_EXTRA;
    for (int64_t y0 = 0; y0 < PAGE_HEIGHT; y0 += pitch) {
        const uint64_t rowStart = p;
        p += rowBytes;
        if (rowStart >= bytes.size)
            return;
        if (y0 >= clip.bottom)
            continue;
        for (uint64_t c = 0; c < visibleCells; ++c) {
            const uint64_t index = rowStart + 3 * c;
            if (index >= bytes.size)
                return;
            const int64_t x = x0 + static_cast<int64_t>(c) * PACKED_CELL_WIDTH;
            PaintPackedCell(bytes.At(index), bytes.At(index + 1), bytes.At(index + 2),
                            static_cast<int32_t>(x), static_cast<int32_t>(y0), target);
        }
    }
}

void PaintPrompt(const PixelRect& clientRect, const char* promptText, PaintTarget& target)
{
    PixelRect rect = clientRect;
    rect.top = clientRect.bottom / 2 - PROMPT_LIFT;
    target.DrawCenteredText(promptText, rect);
}

}

void FormatStatusText(const ViewState& view, const DumpBuffer& dump, char* text, int textSize)
{
    std::snprintf(text, static_cast<size_t>(textSize), "File: %s  Offset: %06Xh Width:%d", dump.path,
                  static_cast<unsigned>(view.offset), static_cast<int>(view.width));
}

void PaintPage(const ViewState& view, const DumpBuffer& dump, const PixelRect& clientRect,
               const char* promptText, PaintTarget& target)
{
    if (!dump.loaded) {
        PaintPrompt(clientRect, promptText, target);
        return;
    }
    const ByteSource bytes = {dump.data.get(), static_cast<uint64_t>(std::max<int32_t>(dump.size, 0))};
    uint64_t p = static_cast<uint32_t>(view.offset);
    for (int64_t x0 = 0; x0 < PAGE_WIDTH && p < bytes.size; x0 += int64_t{view.width} + COLUMN_GAP) {
        if (view.layout == LAYOUT_BYTE)
            PaintByteColumn(view, bytes, x0, p, clientRect, target);
        else if (view.layout == LAYOUT_PACKED)
            PaintPackedColumn(view, bytes, x0, p, clientRect, target);
    }
    char text[STATUS_TEXT_SIZE];
    FormatStatusText(view, dump, text, STATUS_TEXT_SIZE);
    target.DrawCenteredText(text, STATUS_RECT);
}
