/*
 * Carries the painter's pixels and texts to a device context. Black pixels are gathered as set
 * bits in a one-bit picture of the repaint area, and PutBitmap lays that picture over the device
 * context before each text and on destruction. Texts are drawn at once, so the order of the
 * painter's calls is kept.
 */
#include "paint_target.h"

#include <cstring>
#include <new>

PixelRect ToPixelRect(const RECT& rc)
{
    return PixelRect{rc.left, rc.top, rc.right, rc.bottom};
}

void DrawCenteredTextOn(HDC hdc, const char* text, const PixelRect& rect)
{
    RECT rc = {rect.left, rect.top, rect.right, rect.bottom};
    DrawTextA(hdc, text, static_cast<int>(std::strlen(text)), &rc, DT_CENTER);
}

// An empty or inverted rectangle counts as 0 wide, so the sizes computed from it never go
// negative.
static int32_t AreaWidth(const RECT& rc)
{
    return rc.right > rc.left ? rc.right - rc.left : 0;
}

static int32_t AreaHeight(const RECT& rc)
{
    return rc.bottom > rc.top ? rc.bottom - rc.top : 0;
}

// Rows of a device-independent bitmap are padded to 32 bits: a width of 33 gives (33 + 31) / 32 *
// 4 = 8 bytes. Each initializer uses the members before it, so their declaration order must stay.
BitmapPaintTarget::BitmapPaintTarget(HDC hdc, const RECT& rcArea)
    : hdc(hdc), rcArea(rcArea), nStride((AreaWidth(rcArea) + 31) / 32 * 4),
      nBytes(static_cast<size_t>(nStride) * AreaHeight(rcArea)), bits(new (std::nothrow) uint8_t[nBytes]())
{
}

BitmapPaintTarget::~BitmapPaintTarget()
{
    PutBitmap();
}

void BitmapPaintTarget::SetBlackPixel(int32_t x, int32_t y)
{
    if (!bits) {
        SetPixelV(hdc, x, y, RGB(0, 0, 0));
        return;
    }
    if (x < rcArea.left || x >= rcArea.right || y < rcArea.top || y >= rcArea.bottom) {
        return;
    }
    int32_t nColumn = x - rcArea.left;
    // Bottom-up rows, as a device-independent bitmap with positive height stores them.
    int32_t nRow = rcArea.bottom - 1 - y;
    // The leftmost pixel is the highest bit: column 10 sets 0x80 >> 2 = 0x20 in byte 1 of its row.
    bits[nRow * nStride + nColumn / 8] |= static_cast<uint8_t>(0x80 >> (nColumn % 8));
    bDirty = true;
}

void BitmapPaintTarget::DrawCenteredText(const char* text, const PixelRect& rect)
{
    PutBitmap();
    DrawCenteredTextOn(hdc, text, rect);
}

void BitmapPaintTarget::PutBitmap()
{
    // Also covers a missing picture, as bDirty is set only after a bit was stored.
    if (!bDirty) {
        return;
    }
    // Clear bits take white, which SRCAND turns into the pixel already there.
    struct {
        BITMAPINFOHEADER bmiHeader;
        RGBQUAD bmiColors[2];
    } bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = AreaWidth(rcArea);
    bmi.bmiHeader.biHeight = AreaHeight(rcArea);
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 1;
    bmi.bmiHeader.biCompression = BI_RGB;
    bmi.bmiColors[0] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
    bmi.bmiColors[1] = RGBQUAD{0, 0, 0, 0};
    StretchDIBits(hdc, rcArea.left, rcArea.top, AreaWidth(rcArea), AreaHeight(rcArea), 0, 0, AreaWidth(rcArea),
                  AreaHeight(rcArea), bits.get(), reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS, SRCAND);
    // Cleared so that the next put does not blacken the same pixels again, over text drawn since.
    std::memset(bits.get(), 0, nBytes);
    bDirty = false;
}
