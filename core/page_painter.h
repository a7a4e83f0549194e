#pragma once

#include "dump_loader.h"
#include "layout.h"
#include "view_state.h"

#include <cstdint>
#include <span>

struct PixelRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

constexpr PixelRect STATUS_RECT = {0, 444, 620, 458};
constexpr int32_t PROMPT_LIFT = 20;

// Where the painter draws: the window binds it to a device context, tests record it.
class PaintTarget {
public:
    virtual ~PaintTarget() = default;
    // Coordinates may lie outside the visible area; the target clips them.
    virtual void SetBlackPixel(int32_t x, int32_t y) = 0;
    // Top-aligned at rect.top, centred between rect.left and rect.right, clipped to rect.
    virtual void DrawCenteredText(const char* text, const PixelRect& rect) = 0;
};

constexpr int OFFSET_TEXT_SIZE = 10;

// The offset as the status line writes it: its 32-bit pattern in at least six upper-case
// hexadecimal digits, then "h".
void FormatOffsetText(int32_t offset, char* text, int textSize);

// Status line text, "File: <path>  Offset: <hex>h Width:<width>".
void FormatStatusText(const ViewState& view, const DumpBuffer& dump, char* text, int textSize);

// Draws the cells of the page in any layout the core describes; a layout number that describes
// none draws nothing. Cells lying wholly outside clip are skipped.
void PaintCells(const ViewState& view, std::span<const uint8_t> dump, const PixelRect& clip, PaintTarget& target);

// Draws the page in the viewer's own layouts and the status line, or the prompt while no dump is loaded.
// Cells lying wholly outside clientRect are skipped without being drawn.
void PaintPage(const ViewState& view, const DumpBuffer& dump, const PixelRect& clientRect,
               const char* promptText, PaintTarget& target);
