#pragma once

#include "page_painter.h"

#include <string>
#include <utility>
#include <vector>

struct RecordedText {
    std::string text;
    PixelRect rect;
};

// Keeps every call of the painter, in order.
class RecordingTarget : public PaintTarget {
public:
    std::vector<std::pair<int32_t, int32_t>> pixels;
    std::vector<RecordedText> texts;

    void SetBlackPixel(int32_t x, int32_t y) override { pixels.emplace_back(x, y); }
    void DrawCenteredText(const char* text, const PixelRect& rect) override { texts.push_back({text, rect}); }
};
