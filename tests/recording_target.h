/*
 * Stands in for a real drawing surface, so that a test can compare what the painter asked for with
 * what it expected. Pixels and texts go into separate lists, so the order between a pixel and a
 * text is not kept.
 */
#pragma once

#include "page_painter.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct RecordedText {
    std::string text;
    PixelRect rect;

    bool operator==(const RecordedText& o) const
    {
        return text == o.text && rect.left == o.rect.left && rect.top == o.rect.top && rect.right == o.rect.right &&
               rect.bottom == o.rect.bottom;
    }
    // Google Test uses this to print a mismatch readably, as in "Width" at 0,0,10,5.
    friend std::ostream& operator<<(std::ostream& os, const RecordedText& t)
    {
        return os << '"' << t.text << "\" at " << t.rect.left << ',' << t.rect.top << ',' << t.rect.right << ','
                  << t.rect.bottom;
    }
};

// Keeps every call of the painter, in order.
class RecordingTarget : public PaintTarget {
public:
    std::vector<std::pair<int32_t, int32_t>> pixels;
    std::vector<RecordedText> texts;

    void SetBlackPixel(int32_t x, int32_t y) override { pixels.emplace_back(x, y); }
    void DrawCenteredText(const char* text, const PixelRect& rect) override { texts.push_back({text, rect}); }
};
