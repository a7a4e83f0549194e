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
