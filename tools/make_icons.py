#!/usr/bin/env python3
"""Writes the program's icons: res/quarrow.ico, res/small.ico and res/about.ico.

Every image is a 16-colour (4 bits per pixel) device-independent bitmap with the
standard 16-colour palette and an AND mask, as the icon resources 107, 108 and 132
expect. The pictures are drawn here pixel by pixel, so running the script again
gives the same files.

Usage: tools/make_icons.py [output directory]   (default: res/ beside tools/)
"""

import math
import os
import struct
import sys

# The standard 16-colour palette, as (red, green, blue), in palette order.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, OLIVE, NAVY, TEAL, SILVER, GRAY, YELLOW, BLUE, AQUA, WHITE = (
    0, 1, 3, 4, 6, 7, 8, 11, 12, 14, 15)
CLEAR = None  # transparent: AND mask bit set, colour index 0

# The letter Q as a 7 x 7 grid of bit cells.
Q_CELLS = [
    "..###..",
    ".#...#.",
    "#.....#",
    "#.....#",
    "#...#.#",
    ".#...#.",
    "..###.#",
]


def blank(size, colour=CLEAR):
    return [[colour] * size for _ in range(size)]


def draw_tile(img, border, fill):
    """A square tile with a one-pixel border and cut corners."""
    size = len(img)
    last = size - 1
    for y in range(size):
        for x in range(size):
            corner = (x in (0, last)) and (y in (0, last))
            if corner:
                continue
            edge = x in (0, last) or y in (0, last)
            img[y][x] = border if edge else fill


def draw_q_tile(size):
    """The main icon: the letter Q made of bit cells on a tile, unset cells faintly shown."""
    img = blank(size)
    draw_tile(img, NAVY, WHITE)
    if size == 32:
        pitch, cell, origin = 4, 3, 3
    else:
        pitch, cell, origin = 2, 2, 1
    for row, line in enumerate(Q_CELLS):
        for col, mark in enumerate(line):
            colour = BLACK if mark == "#" else (SILVER if cell < pitch else WHITE)
            for dy in range(cell):
                for dx in range(cell):
                    img[origin + row * pitch + dy][origin + col * pitch + dx] = colour
    return img


def pattern_bit(x, y):
    """A fixed, irregular bit pattern: the dump seen through the lens."""
    return ((x * 7 + y * 13 + (x * y) // 3) % 5) < 2


def draw_magnifier():
    """The About icon: a lens over a strip of bits, enlarging them, with a handle."""
    size = 32
    img = blank(size)
    # The strip of bits behind the lens: single pixels, one per bit.
    for y in range(2, 22):
        for x in range(2, 30):
            img[y][x] = BLACK if pattern_bit(x, y) else WHITE
    for x in range(1, 31):
        img[1][x] = GRAY
        img[22][x] = GRAY
    for y in range(1, 23):
        img[y][1] = GRAY
        img[y][30] = GRAY
    # The lens: inside it each bit is drawn 2 x 2, centred on the lens.
    cx, cy, inner, outer = 13.5, 11.5, 7.2, 9.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - cx, y - cy)
            if d <= inner:
                bx = int(cx) + (x - int(cx)) // 2
                by = int(cy) + (y - int(cy)) // 2
                img[y][x] = BLACK if pattern_bit(bx, by) else AQUA
            elif d <= outer:
                img[y][x] = NAVY
    # The highlight on the lens rim.
    for x, y in ((9, 6), (8, 7), (7, 8)):
        img[y][x] = WHITE
    # The handle, a thick diagonal from the rim to the bottom-right corner.
    for t in range(0, 11):
        x0, y0 = 20 + t, 18 + t
        for dx, dy, colour in ((0, -1, YELLOW), (1, -1, YELLOW), (-1, 0, YELLOW),
                               (0, 0, OLIVE), (1, 0, OLIVE), (-1, 1, OLIVE),
                               (0, 1, MAROON), (1, 1, MAROON), (-1, 2, MAROON)):
            x, y = x0 + dx, y0 + dy
            if 0 <= x < size and 0 <= y < size and math.hypot(x - cx, y - cy) > outer:
                img[y][x] = colour
    return img


def dib(img):
    """One icon image: header, palette, colour bits and AND mask, rows bottom-up."""
    size = len(img)
    xor_stride = (size * 4 + 31) // 32 * 4
    and_stride = (size + 31) // 32 * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(img):
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, colour in enumerate(row):
            index = 0 if colour is CLEAR else colour
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if colour is CLEAR:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(xor) + bytes(mask)


def ico(images):
    """An icon file holding the given images, largest first."""
    blobs = [dib(img) for img in images]
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for img, blob in zip(images, blobs):
        size = len(img)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, os.pardir, "res")
    os.makedirs(outdir, exist_ok=True)
    files = {
        "quarrow.ico": [draw_q_tile(32), draw_q_tile(16)],
        "small.ico": [draw_q_tile(16)],
        "about.ico": [draw_magnifier()],
    }
    for name, images in files.items():
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(ico(images))


if __name__ == "__main__":
    main()
