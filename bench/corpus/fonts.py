"""Console fonts (PSF1 and PSF2, gzipped) read into bitmaps and cut to LCD glyph cells."""

import gzip
import struct
from dataclasses import dataclass

PSF1_MAGIC = b"\x36\x04"
PSF2_MAGIC = b"\x72\xb5\x4a\x86"
PSF1_MODE_512 = 0x01


@dataclass
class Face:
    name: str
    width: int
    height: int
    glyphs: list  # one bitmap (rows of 0/1) per glyph, in the file's order
    advances: list = None  # a proportional face's width of each glyph; None when all are `width`


def read_psf(path, name):
    data = gzip.open(path).read()
    if data[:2] == PSF1_MAGIC:
        mode, height = data[2], data[3]
        count, width, header = (512 if mode & PSF1_MODE_512 else 256), 8, 4
    elif data[:4] == PSF2_MAGIC:
        _, _, header, _, count, _, height, width = struct.unpack_from("<8I", data)
    else:
        raise ValueError(f"{path}: not a PSF font")
    row_bytes = (width + 7) // 8
    glyph_bytes = row_bytes * height
    glyphs = []
    for index in range(count):
        start = header + index * glyph_bytes
        rows = []
        for r in range(height):
            bits = int.from_bytes(data[start + r * row_bytes:start + (r + 1) * row_bytes], "big")
            bits >>= row_bytes * 8 - width
            rows.append([bits >> (width - 1 - x) & 1 for x in range(width)])
        glyphs.append(rows)
    return Face(name, width, height, glyphs)


PCF_MAGIC = b"\x01fcp"
PCF_METRICS, PCF_BITMAPS, PCF_ENCODINGS = 1 << 2, 1 << 3, 1 << 5
PCF_COMPRESSED_METRICS = 0x100
NO_GLYPH = 0xFFFF


def read_pcf(path, name):
    """An X11 bitmap font (PCF, gzipped) on one cell as high as its tallest ascent and descent:
    glyphs in the order of their codes, with each glyph's advance."""
    data = gzip.open(path).read()
    if data[:4] != PCF_MAGIC:
        raise ValueError(f"{path}: not a PCF font")
    count, = struct.unpack_from("<I", data, 4)
    tables = {}
    for i in range(count):
        kind, _, _, offset = struct.unpack_from("<4I", data, 8 + 16 * i)
        tables[kind] = offset

    def table(kind):
        offset = tables[kind]
        fmt, = struct.unpack_from("<I", data, offset)
        return fmt, ">" if fmt & 4 else "<", offset + 4

    fmt, order, at = table(PCF_METRICS)
    metrics = []  # left bearing, right bearing, advance, ascent, descent
    if fmt & PCF_COMPRESSED_METRICS:
        n, = struct.unpack_from(order + "H", data, at)
        for i in range(n):
            metrics.append(tuple(v - 0x80 for v in data[at + 2 + 5 * i:at + 7 + 5 * i]))
    else:
        n, = struct.unpack_from(order + "I", data, at)
        metrics = [struct.unpack_from(order + "5h", data, at + 4 + 12 * i) for i in range(n)]
    fmt, order, at = table(PCF_BITMAPS)
    n, = struct.unpack_from(order + "I", data, at)
    offsets = struct.unpack_from(f"{order}{n}I", data, at + 4)
    bits_at = at + 4 + 4 * n + 16
    pad, unit, msb_bit = 1 << (fmt & 3), 1 << (fmt >> 4 & 3), bool(fmt & 8)
    swap = unit > 1 and (order == ">") != msb_bit
    fmt, order, at = table(PCF_ENCODINGS)
    first2, last2, first1, last1, _ = struct.unpack_from(order + "5H", data, at)
    codes = (last2 - first2 + 1) * (last1 - first1 + 1)
    table_indices = struct.unpack_from(f"{order}{codes}H", data, at + 10)
    span = last2 - first2 + 1
    by_code = {(first1 + k // span) << 8 | (first2 + k % span): i for k, i in enumerate(table_indices) if i != NO_GLYPH}
    ascent = max(m[3] for m in metrics)
    descent = max(m[4] for m in metrics)
    left = min(0, min(m[0] for m in metrics))
    width = max(max(m[2] for m in metrics), max(m[1] for m in metrics)) - left
    glyphs, advances = [], []
    # The first 256 codes at their own places (a blank where the font has none), so that a glyph
    # is found by its code as in a console font; the glyphs past them in the order of their codes.
    for code in list(range(256)) + sorted(c for c in by_code if c >= 256):
        if code not in by_code:
            glyphs.append([[0] * width for _ in range(ascent + descent)])
            advances.append(0)
            continue
        lb, rb, advance, up, down = metrics[by_code[code]]
        row_bytes = -(-max(0, rb - lb) // 8)
        row_bytes = -(-row_bytes // pad) * pad
        start = bits_at + offsets[by_code[code]]
        rows = [[0] * width for _ in range(ascent + descent)]
        for r in range(up + down):
            line = bytearray(data[start + r * row_bytes:start + (r + 1) * row_bytes])
            if swap:
                for u in range(0, len(line), unit):
                    line[u:u + unit] = line[u:u + unit][::-1]
            for x in range(rb - lb):
                value = line[x // 8]
                if value >> (7 - x % 8 if msb_bit else x % 8) & 1:
                    rows[ascent - up + r][lb - left + x] = 1
        glyphs.append(rows)
        advances.append(advance)
    proportional = len({a for a in advances if a}) > 1
    return Face(name, width, ascent + descent, glyphs, advances if proportional else None)


def ink_box(face, codes):
    """Top, bottom, left and right of the ink of the given glyphs, inclusive."""
    rows = [r for c in codes for r, row in enumerate(face.glyphs[c]) if any(row)]
    cols = [x for c in codes for row in face.glyphs[c] for x, v in enumerate(row) if v]
    return min(rows), max(rows), min(cols), max(cols)


CAPITALS = [ord(c) for c in "ABCDEHMW"]
PRINTABLE = list(range(0x21, 0x7F))


def cut(face, width, height):
    """Every glyph cropped to width x height: the capitals sit at the top (with what room is
    left shared above and below), the ink at the left; what does not fit is cut off."""
    cap_top, cap_bottom, _, _ = ink_box(face, CAPITALS)
    all_top, all_bottom, left, _ = ink_box(face, PRINTABLE)
    room = height - (cap_bottom - cap_top + 1)
    top = max(all_top, cap_top - room // 3) if room > 0 else cap_top
    left = max(0, min(left, face.width - width))
    glyphs = []
    for glyph in face.glyphs:
        rows = []
        for r in range(top, top + height):
            row = glyph[r] if r < face.height else [0] * face.width
            cells = row[left:left + width]
            rows.append(cells + [0] * (width - len(cells)))
        glyphs.append(rows)
    return glyphs
