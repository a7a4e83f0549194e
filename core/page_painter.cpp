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

// Walks one column's rows and calls paintRow(index, cells, x0, y0) with the run of cells of each
// row that lies at least partly inside the clip and starts inside the dump; p moves on by the
// whole column, or stops somewhere at or past the end. The client area starts at 0, 0 and no
// cell lies left of or above it, so only its right and bottom edges matter.
template <typename PaintRow>
void PaintColumn(int32_t width, int64_t cellWidth, uint64_t cellBytes, int64_t rowPitch, const ByteSource& bytes,
                 int64_t x0, uint64_t& p, const PixelRect& clip, PaintRow paintRow)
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
        const uint64_t cellsInDump = (bytes.size - rowStart + cellBytes - 1) / cellBytes;
        const uint64_t cells = std::min(visibleCells, cellsInDump);
        paintRow(rowStart, cells, static_cast<int32_t>(x0), static_cast<int32_t>(y0));
        if (cells < visibleCells)
            return;
    }
}

// Where each bit of a word of cells goes: bit i is pixel (x + dx[i], y0 + dy[i]), and the bits
// from lowest to highest are the drawing order. Walking the set bits of a whole word, rather
// than cell by cell, spares most of the mispredicted loop ends on busy pages.
struct WordMap {
    int8_t dx[64];
    int8_t dy[64];
};

void PaintWord(uint64_t word, const WordMap& map, int32_t x, int32_t y0, PaintTarget& target)
{
    for (; word != 0; word &= word - 1) {
        const int bit = std::countr_zero(word);
        target.SetBlackPixel(x + map.dx[bit], y0 + map.dy[bit]);
    }
}

// Eight byte cells side by side, each least significant bit on top.
constexpr WordMap BYTE_WORD = [] {
    WordMap map{};
    for (int i = 0; i < 64; ++i) {
        map.dx[i] = static_cast<int8_t>(i / 8);
        map.dy[i] = static_cast<int8_t>(i % 8);
    }
    return map;
}();

constexpr uint64_t BYTE_CELLS_PER_WORD = 8;

void PaintByteRow(const uint8_t* row, uint64_t cells, int32_t x, int32_t y0, PaintTarget& target)
{
    for (uint64_t c = 0; c < cells; c += BYTE_CELLS_PER_WORD) {
        const uint64_t count = std::min(BYTE_CELLS_PER_WORD, cells - c);
        uint64_t word = 0;
        for (uint64_t i = 0; i < count; ++i)
            word |= uint64_t{row[c + i]} << (8 * i);
        PaintWord(word, BYTE_WORD, x + static_cast<int32_t>(c), y0, target);
    }
}

// Puts bit k of v at bit 2k, so that two bytes interleave into one mask.
constexpr uint32_t SpreadBits(uint32_t v)
{
    v = (v | (v << 4)) & 0x0F0Fu;
    v = (v | (v << 2)) & 0x3333u;
    return (v | (v << 1)) & 0x5555u;
}

// A packed cell as 24 bits: first its lower eight rows, then its upper four, each row's left
// pixel before its right.
constexpr int PACKED_CELL_BITS = 24;
constexpr uint64_t PACKED_CELLS_PER_WORD = 2;

uint64_t PackedCellBits(uint8_t b0, uint8_t b1, uint8_t b2)
{
    const uint32_t lower = SpreadBits(b1) | SpreadBits(b2) << 1;
    const uint32_t upper = SpreadBits(b0 & 0x0Fu) | SpreadBits(b0 >> 4u) << 1;
    return lower | uint64_t{upper} << 16;
}

constexpr WordMap PACKED_WORD = [] {
    WordMap map{};
    for (int i = 0; i < static_cast<int>(PACKED_CELLS_PER_WORD) * PACKED_CELL_BITS; ++i) {
        const int cell = i / PACKED_CELL_BITS;
        const int bit = i % PACKED_CELL_BITS;
        map.dx[i] = static_cast<int8_t>(PACKED_CELL_WIDTH * cell + (bit & 1));
        map.dy[i] = static_cast<int8_t>(bit < 16 ? PACKED_ROW_EXTRA + bit / 2 : (bit - 16) / 2);
    }
    return map;
}();

void PaintPackedRow(const ByteSource& bytes, uint64_t index, uint64_t cells, int32_t x, int32_t y0,
                    PaintTarget& target)
{
    for (uint64_t c = 0; c < cells; c += PACKED_CELLS_PER_WORD) {
        const uint64_t count = std::min(PACKED_CELLS_PER_WORD, cells - c);
        uint64_t word = 0;
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t at = index + 3 * (c + i);
            word |= PackedCellBits(bytes.At(at), bytes.At(at + 1), bytes.At(at + 2)) << (PACKED_CELL_BITS * i);
        }
        PaintWord(word, PACKED_WORD, x + static_cast<int32_t>(PACKED_CELL_WIDTH * c), y0, target);
    }
}

void PaintPrompt(const PixelRect& clientRect, const char* promptText, PaintTarget& target)
{
    PixelRect rect = clientRect;
    rect.top = clientRect.bottom / 2 - PROMPT_LIFT;
    target.DrawCenteredText(promptText, rect);
}

}

void FormatOffsetText(int32_t offset, char* text, int textSize)
{
    std::snprintf(text, static_cast<size_t>(textSize), "%06Xh", static_cast<unsigned>(offset));
}

void FormatStatusText(const ViewState& view, const DumpBuffer& dump, char* text, int textSize)
{
    char offsetText[OFFSET_TEXT_SIZE];
    FormatOffsetText(view.offset, offsetText, OFFSET_TEXT_SIZE);
    std::snprintf(text, static_cast<size_t>(textSize), "File: %s  Offset: %s Width:%d", dump.path, offsetText,
                  static_cast<int>(view.width));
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
                        [&](uint64_t index, uint64_t cells, int32_t x, int32_t y0) {
                            PaintByteRow(bytes.data + index, cells, x, y0, target);
                        });
        } else if (view.layout == LAYOUT_PACKED) {
            PaintColumn(view.width, PACKED_CELL_WIDTH, 3, int64_t{view.rowPitch} + PACKED_ROW_EXTRA, bytes, x0, p,
                        clientRect, [&](uint64_t index, uint64_t cells, int32_t x, int32_t y0) {
                            PaintPackedRow(bytes, index, cells, x, y0, target);
                        });
        }
    }
    char text[STATUS_TEXT_SIZE];
    FormatStatusText(view, dump, text, STATUS_TEXT_SIZE);
    target.DrawCenteredText(text, STATUS_RECT);
}
