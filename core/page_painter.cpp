#include "page_painter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>

namespace {

constexpr int STATUS_TEXT_SIZE = 1000;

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
void PaintColumn(const CellLayout& layout, int32_t width, int64_t rowPitch, const ByteSource& bytes, int64_t x0,
                 uint64_t& p, const PixelRect& clip, PaintRow paintRow)
{
    const uint64_t cellBytes = static_cast<uint64_t>(layout.cellBytes);
    const uint64_t cellsPerRow = static_cast<uint64_t>(CellsPerRow(layout, width));
    const uint64_t rowBytes = cellsPerRow * cellBytes;
    const int64_t visibleSpan = std::max<int64_t>(0, int64_t{clip.right} - x0);
    const uint64_t visibleCells = std::min<uint64_t>(
        cellsPerRow, static_cast<uint64_t>(visibleSpan + layout.cellWidth - 1) / static_cast<uint64_t>(layout.cellWidth));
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

// The word bit that a byte's bit of a cell lands on is the cell's pixel with that source.
constexpr void MapCellBit(const CellLayout& layout, CellBit source, int cell, int wordBit, WordMap& map)
{
    for (int dy = 0; dy < layout.cellHeight; ++dy)
        for (int dx = 0; dx < layout.cellWidth; ++dx) {
            const CellBit at = layout.PixelAt(dx, dy);
            if (at.byte == source.byte && at.bit == source.bit) {
                map.dx[wordBit] = static_cast<int8_t>(layout.cellWidth * cell + dx);
                map.dy[wordBit] = static_cast<int8_t>(dy);
            }
        }
}

constexpr uint64_t BYTE_CELLS_PER_WORD = 8;

// Eight one-byte cells as a word: byte i of the row in bits 8i to 8i + 7.
constexpr WordMap OneByteWord(const CellLayout& layout)
{
    WordMap map{};
    for (int i = 0; i < 64; ++i)
        MapCellBit(layout, CellBit{0, static_cast<uint8_t>(i % 8)}, i / 8, i, map);
    return map;
}

void PaintOneByteRow(const uint8_t* row, uint64_t cells, const CellLayout& layout, const WordMap& map, int32_t x,
                     int32_t y0, PaintTarget& target)
{
    for (uint64_t c = 0; c < cells; c += BYTE_CELLS_PER_WORD) {
        const uint64_t count = std::min(BYTE_CELLS_PER_WORD, cells - c);
        uint64_t word = 0;
        for (uint64_t i = 0; i < count; ++i)
            word |= uint64_t{row[c + i]} << (8 * i);
        PaintWord(word, map, x + static_cast<int32_t>(c) * layout.cellWidth, y0, target);
    }
}

// Puts bit k of v at bit 2k, so that two bytes interleave into one mask.
constexpr uint32_t SpreadBits(uint32_t v)
{
    v = (v | (v << 4)) & 0x0F0Fu;
    v = (v | (v << 2)) & 0x3333u;
    return (v | (v << 1)) & 0x5555u;
}

// A packed cell as 24 bits: the second and third bytes interleaved, then the first byte's low
// and high nibbles interleaved.
constexpr int PACKED_CELL_BITS = 24;
constexpr uint64_t PACKED_CELLS_PER_WORD = 2;

uint64_t PackedCellBits(uint8_t b0, uint8_t b1, uint8_t b2)
{
    const uint32_t lower = SpreadBits(b1) | SpreadBits(b2) << 1;
    const uint32_t upper = SpreadBits(b0 & 0x0Fu) | SpreadBits(b0 >> 4u) << 1;
    return lower | uint64_t{upper} << 16;
}

constexpr CellBit PackedWordSource(int bit)
{
    return bit < 16 ? CellBit{static_cast<uint8_t>(1 + (bit & 1)), static_cast<uint8_t>(bit / 2)}
                    : CellBit{0, static_cast<uint8_t>((bit - 16) / 2 + 4 * ((bit - 16) & 1))};
}

constexpr WordMap PackedWord(const CellLayout& layout)
{
    WordMap map{};
    for (int i = 0; i < static_cast<int>(PACKED_CELLS_PER_WORD) * PACKED_CELL_BITS; ++i)
        MapCellBit(layout, PackedWordSource(i % PACKED_CELL_BITS), i / PACKED_CELL_BITS, i, map);
    return map;
}

void PaintPackedRow(const ByteSource& bytes, uint64_t index, uint64_t cells, const CellLayout& layout,
                    const WordMap& map, int32_t x, int32_t y0, PaintTarget& target)
{
    for (uint64_t c = 0; c < cells; c += PACKED_CELLS_PER_WORD) {
        const uint64_t count = std::min(PACKED_CELLS_PER_WORD, cells - c);
        uint64_t word = 0;
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t at = index + static_cast<uint64_t>(layout.cellBytes) * (c + i);
            word |= PackedCellBits(bytes.At(at), bytes.At(at + 1), bytes.At(at + 2)) << (PACKED_CELL_BITS * i);
        }
        PaintWord(word, map, x + static_cast<int32_t>(c) * layout.cellWidth, y0, target);
    }
}

struct LayoutPainter {
    const CellLayout* layout;
    WordMap map;
};

constexpr std::array<LayoutPainter, LAYOUT_COUNT> MakePainters()
{
    std::array<LayoutPainter, LAYOUT_COUNT> painters{};
    for (int32_t i = 0; i < LAYOUT_COUNT; ++i) {
        const CellLayout& cell = CELL_LAYOUTS[i];
        painters[i] = {&cell, cell.cellBytes == 1 ? OneByteWord(cell) : PackedWord(cell)};
    }
    return painters;
}

constexpr std::array<LayoutPainter, LAYOUT_COUNT> PAINTERS = MakePainters();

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

void PaintCells(const ViewState& view, std::span<const uint8_t> dump, const PixelRect& clip, PaintTarget& target)
{
    if (!FindCellLayout(view.layout))
        return;
    const LayoutPainter& painter = PAINTERS[static_cast<size_t>(view.layout)];
    const CellLayout& layout = *painter.layout;
    const ByteSource bytes = {dump.data(), dump.size()};
    const int64_t rowPitch = int64_t{view.rowPitch} - DEFAULT_ROW_PITCH + layout.cellHeight;
    uint64_t p = static_cast<uint32_t>(view.offset);
    for (int64_t x0 = 0; x0 < PAGE_WIDTH && p < bytes.size; x0 += RowPixels(layout, view.width) + COLUMN_GAP) {
        PaintColumn(layout, view.width, rowPitch, bytes, x0, p, clip,
                    [&](uint64_t index, uint64_t cells, int32_t x, int32_t y0) {
                        if (layout.cellBytes == 1)
                            PaintOneByteRow(bytes.data + index, cells, layout, painter.map, x, y0, target);
                        else
                            PaintPackedRow(bytes, index, cells, layout, painter.map, x, y0, target);
                    });
    }
}

void PaintPage(const ViewState& view, const DumpBuffer& dump, const PixelRect& clientRect,
               const char* promptText, PaintTarget& target)
{
    if (!dump.loaded) {
        PaintPrompt(clientRect, promptText, target);
        return;
    }
    if (view.layout == LAYOUT_BYTE || view.layout == LAYOUT_PACKED)
        PaintCells(view, std::span<const uint8_t>(dump.data.get(), static_cast<size_t>(std::max<int32_t>(dump.size, 0))),
                   clientRect, target);
    char text[STATUS_TEXT_SIZE];
    FormatStatusText(view, dump, text, STATUS_TEXT_SIZE);
    target.DrawCenteredText(text, STATUS_RECT);
}
