#pragma once

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <tuple>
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
        for (int32_t band = 0; band < height_ / 8; ++band)
            for (int32_t x = 0; x < width_; ++x) {
                uint8_t b = 0;
                for (int32_t k = 0; k < 8; ++k)
                    b |= uint8_t(At(x, band * 8 + k) << k);
                bytes.push_back(b);
            }
        return bytes;
    }
    // The byte layout with the most significant bit on top (byte-msb).
    std::vector<uint8_t> ByteMsbLayout() const
    {
        std::vector<uint8_t> bytes = ByteLayout();
        for (uint8_t& b : bytes) {
            uint8_t mirrored = 0;
            for (int32_t k = 0; k < 8; ++k)
                mirrored |= uint8_t(((b >> k) & 1) << (7 - k));
            b = mirrored;
        }
        return bytes;
    }
    // Row by row, eight pixels a byte, each row padded to `rowBytes` bytes (at least the bytes
    // its pixels take): most significant bit on the left (row), or least (row-lsb, as XBM).
    std::vector<uint8_t> RowLayout(bool lowBitLeft, int32_t rowBytes = 0) const
    {
        rowBytes = std::max(rowBytes, (width_ + 7) / 8);
        std::vector<uint8_t> bytes(size_t(rowBytes) * height_, 0);
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x)
                if (At(x, y))
                    bytes[size_t(y) * rowBytes + x / 8] |= uint8_t(lowBitLeft ? 1u << (x % 8) : 0x80u >> (x % 8));
        return bytes;
    }
    // Cells of three bytes, 2 x 12 pixels: the top four rows of both columns, then each
    // column's lower eight rows.
    std::vector<uint8_t> PackedLayout() const
    {
        std::vector<uint8_t> bytes;
        for (int32_t row = 0; row < height_ / 12; ++row)
            for (int32_t x = 0; x + 1 < width_; x += 2) {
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

// Greys from 0 (paper) to 1 (ink), `width` a row, made one-bit by error diffusion with Floyd and
// Steinberg's weights.
inline Drawing Diffused(std::vector<double> grey, int32_t width, int32_t height)
{
    Drawing d(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double old = grey[size_t(y) * width + x];
            const double error = old >= 0.5 ? old - 1 : old;
            if (old >= 0.5)
                d.Set(x, y);
            for (const auto& [dx, dy, share] : {std::tuple{1, 0, 7.0}, std::tuple{-1, 1, 3.0}, std::tuple{0, 1, 5.0},
                                                std::tuple{1, 1, 1.0}})
                if (x + dx >= 0 && x + dx < width && y + dy < height)
                    grey[size_t(y + dy) * width + x + dx] += error * share / 16;
        }
    return d;
}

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

// A font of `count` glyphs 8 x 16, stored glyph after glyph and row by row as console fonts are
// (most significant bit on the left): letters of stems, bars, bowls and diagonals inside a body
// of rows 3 to 12, with blank rows above and below and a blank right-hand column.
inline std::vector<uint8_t> ConsoleFont(int32_t count)
{
    std::vector<uint8_t> bytes;
    for (int32_t g = 0; g < count; ++g) {
        Drawing d(8, 16);
        const int32_t top = 3 + g % 2, bottom = 12;
        if (g % 3 != 1)
            d.Line(1, top, 1, bottom);
        if (g % 4 < 2)
            d.Line(5, top + 1, 5, bottom);
        if (g % 5 == 0)
            d.Line(1, top, 5, top);
        if (g % 5 < 3)
            d.Line(1, 8, 5, 8);
        if (g % 7 > 3)
            d.Line(1, bottom, 5, bottom);
        if (g % 6 == 5)
            d.Line(1, bottom, 5, top);
        if (g % 9 == 2)
            d.Ring(3, 9, 3);
        if (g % 11 == 7)
            d.Line(3, top, 3, bottom + 2);
        const std::vector<uint8_t> glyph = d.RowLayout(false);
        bytes.insert(bytes.end(), glyph.begin(), glyph.end());
    }
    return bytes;
}
