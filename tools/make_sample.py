#!/usr/bin/env python3
"""Writes samples/demo.fls, a 64 KiB demonstration dump for the viewer.

The bytes are laid out for the viewer's default view (rows 64 cells wide, each
byte a 1 x 8 cell with bit 0 on top, 55 rows to a column of 3520 bytes), so
that the first page reads at once:

  column 0  the word QUARROW in large letters, the Q logo and a few lines of
            text in 8 x 8 glyphs (8 bytes per glyph, 8 glyphs per row)
  column 1  the whole glyph set, and plots of a sine, a triangle and a saw wave
  column 2  a byte counter table (0..255 repeated), then a 256-byte sine table
  column 3  stripes: 00, FF, 55, AA, 0F, F0, 33, CC, checkers, bars
  column 4  concentric rings drawn as a 64 x 440 bitmap
  column 5  a table of little-endian 32-bit counters
  then      seeded pseudo-random bytes up to the end

Everything is computed here; running the script again gives the same file.

Usage: tools/make_sample.py [output file]   (default: samples/demo.fls)
"""

import math
import os
import sys

# The Q of the program's icon, as a 7 x 7 grid of bit cells.
from make_icons import Q_CELLS as LOGO_CELLS

ROW_BYTES = 64
ROWS = 55
COLUMN_BYTES = ROW_BYTES * ROWS
SIZE = 65536
RANDOM_SEED = 0x5EED1234

# Our 5 x 7 letters; each glyph sits in an 8 x 8 cell, one blank column on its
# left and two on its right, and a blank bottom row.
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    ",": [".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."],
    ":": [".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."],
    "-": [".....", ".....", ".....", "#####", ".....", ".....", "....."],
    "+": [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
    "=": [".....", ".....", "#####", ".....", "#####", ".....", "....."],
    "/": ["....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."],
    "!": ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
}


COLUMN0_TEXT = [
    "DEMO FLS",
    "========",
    "EACH",
    "BYTE IS",
    "A CELL",
    "1 X 8,",
    "BIT 0",
    "ON TOP.",
    "",
    "64 BYTES",
    "A ROW,",
    "55 ROWS",
    "A COLUMN",
    "",
    "KEYPAD",
    "+/- ROW",
    "WIDTH",
    "PGDN:",
    "NEXT",
    "PAGE!",
    "",
    "--------",
]

GLYPH_SHEET = ["ABCDEFGH", "IJKLMNOP", "QRSTUVWX", "YZ012345", "6789 .,:", "-+=/!   "]


class Column:
    """One 64 x 440 column of pixels, turned into bytes row by row."""

    def __init__(self):
        self.pixels = [[0] * ROW_BYTES for _ in range(ROWS * 8)]

    def set(self, x, y):
        if 0 <= x < ROW_BYTES and 0 <= y < ROWS * 8:
            self.pixels[y][x] = 1

    def text(self, top, string, scale=1, left=0):
        """Glyphs in 8 x 8 cells; at scale 1 on a row's top, each glyph is 8 bytes of it."""
        for i, char in enumerate(string):
            for gy, line in enumerate(GLYPHS[char]):
                for gx, mark in enumerate(line):
                    if mark == "#":
                        for sy in range(scale):
                            for sx in range(scale):
                                self.set(left + (i * 8 + 1 + gx) * scale + sx,
                                         top + gy * scale + sy)

    def plot(self, top_row, rows, function):
        """A curve across the row width, function(x) in 0..1 from bottom to top."""
        height = rows * 8
        previous = None
        for x in range(ROW_BYTES):
            y = top_row * 8 + round((height - 1) * (1.0 - function(x)))
            lo, hi = (y, y) if previous is None else (min(y, previous), max(y, previous))
            for yy in range(lo, hi + 1):
                self.set(x, yy)
            previous = y

    def to_bytes(self):
        out = bytearray()
        for row in range(ROWS):
            for x in range(ROW_BYTES):
                byte = 0
                for k in range(8):
                    byte |= self.pixels[row * 8 + k][x] << k
                out.append(byte)
        return bytes(out)


def title_column():
    col = Column()
    col.text(8, "QUAR", scale=2)
    col.text(24, "ROW", scale=2, left=8)
    # The logo: a 32 x 32 frame with the Q as 3 x 3 blocks, unset cells as dots.
    top, left = 6 * 8, 16
    for i in range(32):
        for x, y in ((left + i, top), (left + i, top + 31), (left, top + i), (left + 31, top + i)):
            col.set(x, y)
    for r, line in enumerate(LOGO_CELLS):
        for c, mark in enumerate(line):
            x0, y0 = left + 3 + c * 4, top + 3 + r * 4
            if mark == "#":
                for dy in range(3):
                    for dx in range(3):
                        col.set(x0 + dx, y0 + dy)
            else:
                col.set(x0 + 1, y0 + 1)
    for i, line in enumerate(COLUMN0_TEXT):
        col.text((11 + i) * 8, line)
    return col.to_bytes()


def waves_column():
    col = Column()
    for i, line in enumerate(GLYPH_SHEET):
        col.text((1 + i) * 8, line)
    col.text(8 * 8, "SINE")
    col.plot(9, 5, lambda x: 0.5 + 0.5 * math.sin(2 * math.pi * x / ROW_BYTES))
    col.text(15 * 8, "TRIANGLE")
    col.plot(16, 5, lambda x: 1.0 - abs(x - 32) / 32)
    col.text(22 * 8, "SAW")
    col.plot(23, 5, lambda x: (x % 32) / 31)
    col.text(29 * 8, "SQUARE")
    col.plot(30, 3, lambda x: 1.0 if (x // 16) % 2 == 0 else 0.0)
    return col.to_bytes()


def tables_column():
    counter = bytes(i % 256 for i in range(32 * ROW_BYTES))
    sine = bytes(round(127.5 + 127.5 * math.sin(2 * math.pi * i / 256)) for i in range(256))
    rest = COLUMN_BYTES - len(counter)
    return counter + (sine * (rest // 256 + 1))[:rest]


def stripes_column():
    patterns = [
        [0x00], [0xFF], [0x55], [0xAA], [0x0F], [0xF0], [0x33], [0xCC],
        [0x55, 0xAA], [0x00, 0xFF], [0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF],
        [0x01], [0x80], [0x81],
    ]
    out = bytearray()
    for row in range(ROWS):
        pattern = patterns[row % len(patterns)]
        out += bytes(pattern[x % len(pattern)] for x in range(ROW_BYTES))
    return bytes(out)


def rings_column():
    col = Column()
    for y in range(ROWS * 8):
        for x in range(ROW_BYTES):
            r2 = (x - 31.5) ** 2 + (y - 219.5) ** 2
            if int(r2 / 90) % 2 == 0:
                col.set(x, y)
    return col.to_bytes()


def words_column():
    return b"".join((0x00C0FFEE + i).to_bytes(4, "little") for i in range(COLUMN_BYTES // 4))


def random_bytes(count, seed):
    """xorshift32: fixed, reproducible noise like compressed or encrypted data."""
    state = seed
    out = bytearray()
    while len(out) < count:
        state ^= (state << 13) & 0xFFFFFFFF
        state ^= state >> 17
        state ^= (state << 5) & 0xFFFFFFFF
        out += state.to_bytes(4, "little")
    return bytes(out[:count])


def build():
    data = (title_column() + waves_column() + tables_column() + stripes_column()
            + rings_column() + words_column())
    data += random_bytes(SIZE - len(data), RANDOM_SEED)
    assert len(data) == SIZE
    return data


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, os.pardir, "samples", "demo.fls")
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(build())


if __name__ == "__main__":
    main()
