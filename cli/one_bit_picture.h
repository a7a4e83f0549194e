#pragma once

#include "dump_loader.h"
#include "page_painter.h"
#include "view_state.h"

#include <cstdint>
#include <vector>

// The viewer's client area above the status line: the page with its tenth column and the
// packed layout's last row.
constexpr int32_t PICTURE_WIDTH = 684;
constexpr int32_t PICTURE_HEIGHT = 444;

// Rows of bits as a one-bit grayscale PNG holds them: leftmost pixel in the highest bit,
// 1 white (the window colour), 0 black.
struct OneBitPicture {
    static constexpr int32_t ROW_BYTES = (PICTURE_WIDTH + 7) / 8;
    std::vector<uint8_t> bits = std::vector<uint8_t>(ROW_BYTES * PICTURE_HEIGHT, 0xFF);

    const uint8_t* Row(int32_t y) const { return bits.data() + ROW_BYTES * y; }
    bool IsBlack(int32_t x, int32_t y) const { return (Row(y)[x / 8] & (0x80u >> (x % 8))) == 0; }
};

// The painter's target for a picture: black pixels outside it are clipped, and text (the status
// line) is not part of it.
class PictureTarget : public PaintTarget {
public:
    explicit PictureTarget(OneBitPicture& picture) : picture(picture) {}
    void SetBlackPixel(int32_t x, int32_t y) override;
    void DrawCenteredText(const char*, const PixelRect&) override {}

private:
    OneBitPicture& picture;
};

// What the viewer's client area shows above the status line for this view of a loaded dump.
void PaintPicture(const ViewState& view, const DumpBuffer& dump, OneBitPicture& picture);
