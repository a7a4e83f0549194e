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

// Walks one column's rows and cells, calling paintCell(index, x, y0) for each cell that
// lies at least partly inside the clip and starts inside the dump; p moves on by the whole
// column, or stops somewhere at or past the end. The client area starts at 0, 0 and no
// cell lies left of or above it, so only its right and bottom edges matter.
template <typename PaintCell>
void PaintColumn(int32_t width, int64_t cellWidth, uint64_t cellBytes, int64_t rowPitch, const ByteSource& bytes,
                 int64_t x0, uint64_t& p, const PixelRect& clip, PaintCell paintCell)
{
    const uint64_t cellsPerRow = (static_cast<uint64_t>(static_cast<uint32_t>(width)) + cellWidth - 1) / cellWidth;
    const uint64_t rowBytes = cellsPerRow * cellBytes;
    const int64_t visibleSpan = std::max<int64_t>(0, int64_t{clip.right} - x0);
    const uint64_t visibleCells = std::min<uint64_t>(cellsPerRow, static_cast<uint64_t>(visibleSpan + cellWidth - 1) /
                                                                      static_cast<uint64_t>(cellWidth));
    for (int64_t y0 = 0; y0 < PAGE_HEIGHT; y0 += rowPitch) {
        const uint64_t rowStart = p;
        p += rowBytes;
        if (rowStart >= bytes.size)
            return;
        if (y0 >= clip.bottom)
            continue;
        for (uint64_t c = 0; c < visibleCells; ++c) {
            const uint64_t index = rowStart + c * cellBytes;
            if (index >= bytes.size)
                return;
            paintCell(index, static_cast<int32_t>(x0 + static_cast<int64_t>(c) * cellWidth), static_cast<int32_t>(y0));
        }
    }
}

void PaintByteCell(uint8_t byte, int32_t x, int32_t y0, PaintTarget& target)
{
    // Visiting only the set bits, lowest first, spares a mispredicted branch per clear bit.
    for (unsigned b = byte; b != 0; b &= b - 1)
        target.SetBlackPixel(x, y0 + std::countr_zero(b));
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
        if (view.layout == LAYOUT_BYTE) {
            PaintColumn(view.width, 1, 1, view.rowPitch, bytes, x0, p, clientRect,
                        [&](uint64_t index, int32_t x, int32_t y0) { PaintByteCell(bytes.data[index], x, y0, target); });
        } else if (view.layout == LAYOUT_PACKED) {
            PaintColumn(view.width, PACKED_CELL_WIDTH, 3, int64_t{view.rowPitch} + PACKED_ROW_EXTRA, bytes, x0, p,
                        clientRect, [&](uint64_t index, int32_t x, int32_t y0) {
                            PaintPackedCell(bytes.At(index), bytes.At(index + 1), bytes.At(index + 2), x, y0, target);
                        });
        }
    }
    char text[STATUS_TEXT_SIZE];
    FormatStatusText(view, dump, text, STATUS_TEXT_SIZE);
    target.DrawCenteredText(text, STATUS_RECT);
}
