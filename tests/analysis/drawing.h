/*
 * Draws simple shapes into a grid of bits and packs the grid into bytes, so that tests have
 * pictures whose width and layout they know. The shape methods of Drawing end in Set, which clips,
 * and they only add ink, so the order of shapes doesn't matter. The two layout methods read the
 * finished grid through At, and Screen puts a whole test picture together.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

// A one-bit drawing for the fixtures, stored as the viewer's layouts store pictures.
class Drawing {
public:
    // The cast comes before the multiplication, so the product is computed as size_t. All pixels
    // start blank, and neither size may be negative.
    Drawing(int32_t width, int32_t height) : width_(width), height_(height), ink_(size_t(width) * height) {}

    // Points outside the picture are dropped, so shapes may run over an edge.
    void Set(int32_t x, int32_t y)
    {
        if (x >= 0 && x < width_ && y >= 0 && y < height_)
            ink_[size_t(y) * width_ + x] = true;
    }
    // Does no range check, unlike Set: x and y must lie inside the picture.
    bool At(int32_t x, int32_t y) const { return ink_[size_t(y) * width_ + x]; }

    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        // Counting steps along the longer axis moves each step by at most one pixel, so the line
        // has no gaps. From (48, 45) to (42, 2) there are 43 steps, with x falling by 6 in all.
        const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        // Both ends are drawn. When they coincide, steps is 0 and the divisor becomes 1, which
        // leaves a single point.
        for (int32_t i = 0; i <= steps; ++i)
            Set(x0 + (x1 - x0) * i / std::max(steps, 1), y0 + (y1 - y0) * i / std::max(steps, 1));
    }
    void Frame(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        Line(left, top, right, top);
        Line(right, top, right, bottom);
        Line(right, bottom, left, bottom);
        Line(left, bottom, left, top);
    }
    void Disc(int32_t cx, int32_t cy, int32_t r)
    {
        for (int32_t y = cy - r; y <= cy + r; ++y)
            for (int32_t x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    Set(x, y);
    }
    void Ring(int32_t cx, int32_t cy, int32_t r)
    {
        for (int32_t y = cy - r; y <= cy + r; ++y)
            for (int32_t x = cx - r; x <= cx + r; ++x) {
                const int32_t d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                // Compares squared distances, which avoids roots: a radius of 16 keeps 196 to 256,
                // a band from 14 to 16 pixels out.
                if (d <= r * r && d >= (r - 2) * (r - 2))
                    Set(x, y);
            }
    }

    // W bytes per band of 8 rows, least significant bit on top.
    std::vector<uint8_t> ByteLayout() const
    {
        std::vector<uint8_t> bytes;
        // Rows beyond the last full band are left out. A picture of 84 x 48 gives 6 bands of 84
        // bytes, 504 in all.
        for (int32_t band = 0; band < height_ / 8; ++band)
            for (int32_t x = 0; x < width_; ++x) {
                uint8_t b = 0;
                for (int32_t k = 0; k < 8; ++k)
                    b |= uint8_t(At(x, band * 8 + k) << k);
                bytes.push_back(b);
            }
        return bytes;
    }
    // Cells of three bytes, 2 x 12 pixels: the top four rows of both columns, then each
    // column's lower eight rows.
    std::vector<uint8_t> PackedLayout() const
    {
        std::vector<uint8_t> bytes;
        // Only whole cells are written, so an odd last column and rows beyond a multiple of 12 are
        // left out.
        for (int32_t row = 0; row < height_ / 12; ++row)
            for (int32_t x = 0; x + 1 < width_; x += 2) {
                // In top, the left column takes the low four bits and the right column the high
                // four.
                uint8_t top = 0, left = 0, right = 0;
                for (int32_t k = 0; k < 4; ++k)
                    top |= uint8_t(At(x, row * 12 + k) << k | At(x + 1, row * 12 + k) << (k + 4));
                for (int32_t k = 0; k < 8; ++k) {
                    left |= uint8_t(At(x, row * 12 + 4 + k) << k);
                    right |= uint8_t(At(x + 1, row * 12 + 4 + k) << k);
                }
                bytes.insert(bytes.end(), {top, left, right});
            }
        return bytes;
    }

private:
    int32_t width_;
    int32_t height_;
    std::vector<bool> ink_;
};

// A display screen: a frame, a disc, a ring, slanted lines and a row of blocks like words.
inline Drawing Screen(int32_t width, int32_t height, int32_t variant)
{
    Drawing d(width, height);
    d.Frame(0, 0, width - 1, height - 1);
    d.Disc(height / 2, height / 2, height / 3);
    d.Ring(width - height / 2 - 2, height / 2, height / 3 + variant);
    d.Line(height, height - 3, width / 2, 2 + variant);
    d.Line(height, 2, width / 2 + variant, height - 3);
    // Blocks are 5 pixels wide and 4 rows high, and appear only when width is more than 2 * height
    // + 9.
    for (int32_t x = height + 4; x + 5 < width - height; x += 7 + variant)
        for (int32_t y = height / 2 - 2; y < height / 2 + 2; ++y)
            d.Line(x, y, x + 4, y);
    return d;
}
