#pragma once

#include "page_painter.h"

#include <windows.h>

#include <cstdint>
#include <memory>

PixelRect ToPixelRect(const RECT& rc);

// Draws text the way both bindings of the painter do: the device context's defaults, DT_CENTER.
void DrawCenteredTextOn(HDC hdc, const char* text, const PixelRect& rect);

// The painter's target on a paint device context. Black pixels collect in a one-bit picture
// of the area to repaint, which goes onto the device context in one call before each text
// and at the end, so that what is drawn later lands on top. The picture only ever blackens
// pixels, as SetPixelV would. Pixels outside the area are dropped; the device context clips
// the picture to the update region.
class BitmapPaintTarget final : public PaintTarget {
public:
    BitmapPaintTarget(HDC hdc, const RECT& rcArea);
    ~BitmapPaintTarget() override;
    BitmapPaintTarget(const BitmapPaintTarget&) = delete;
    BitmapPaintTarget& operator=(const BitmapPaintTarget&) = delete;

    void SetBlackPixel(int32_t x, int32_t y) override;
    void DrawCenteredText(const char* text, const PixelRect& rect) override;

private:
    void PutBitmap();

    HDC hdc;
    RECT rcArea;
    int32_t nStride;
    size_t nBytes;
    // When it could not be had, pixels go straight to hdc.
    std::unique_ptr<uint8_t[]> bits;
    bool bDirty = false;
};
