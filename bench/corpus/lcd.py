"""One-bit bitmaps and the layouts that lay them out in bytes.

A bitmap is a list of rows, each row a list of 0/1 pixels (1 = black). The byte layout stores a
bitmap as bands of 8 rows, one byte per pixel column with the least significant bit on top; the
packed layout as bands of 12 rows, three bytes per cell two pixels wide (b0: the top four rows of
both columns, b1 and b2: the lower eight rows of the left and the right column). The byte-msb
layout is the byte layout with the most significant bit on top; the row layouts store a bitmap
row after row, 8 pixels across a byte, the most (row) or least (row-lsb) significant bit on the
left.
"""

BYTE_BAND = 8
PACKED_BAND = 12


def padded(bitmap, band, even_width=False):
    """The bitmap grown with blank rows (and a blank column) to whole bands (and cells)."""
    width = len(bitmap[0]) if bitmap else 0
    if even_width and width % 2:
        bitmap = [row + [0] for row in bitmap]
        width += 1
    rows = list(bitmap)
    while len(rows) % band:
        rows.append([0] * width)
    return rows


def column_byte(rows, top, x, count=8):
    value = 0
    for k in range(count):
        if top + k < len(rows) and rows[top + k][x]:
            value |= 1 << k
    return value


def encode_byte_layout(bitmap):
    """W bytes per band of 8 rows, bands one after the other: reads upright at width W."""
    rows = padded(bitmap, BYTE_BAND)
    width = len(rows[0])
    out = bytearray()
    for top in range(0, len(rows), BYTE_BAND):
        out += bytes(column_byte(rows, top, x) for x in range(width))
    return bytes(out)


def packed_cell(rows, top, x):
    upper = column_byte(rows, top, x, 4) | column_byte(rows, top, x + 1, 4) << 4
    return bytes((upper, column_byte(rows, top + 4, x), column_byte(rows, top + 4, x + 1)))


def encode_packed_layout(bitmap):
    """W/2 cells of 3 bytes per band of 12 rows: reads upright at W pixels (and at W - 1)."""
    rows = padded(bitmap, PACKED_BAND, even_width=True)
    width = len(rows[0])
    out = bytearray()
    for top in range(0, len(rows), PACKED_BAND):
        for x in range(0, width, 2):
            out += packed_cell(rows, top, x)
    return bytes(out)


def encode_glyphs_byte(glyphs):
    """Glyph after glyph, each in the byte layout of its own: a glyph up to 8 rows tall is one
    byte per column; a taller one is stored band after band (g bytes of band 0, then g bytes of
    band 1, ...), so the font reads upright only at width g."""
    out = bytearray()
    for glyph in glyphs:
        out += encode_byte_layout(glyph)
    return bytes(out)


def encode_glyphs_packed(glyphs):
    """Glyphs up to 12 rows tall and an even number of pixels wide, glyph after glyph."""
    out = bytearray()
    for glyph in glyphs:
        out += encode_packed_layout(glyph)
    return bytes(out)


MIRRORED = bytes(int(f"{v:08b}"[::-1], 2) for v in range(256))
ROW_LAYOUTS = ("row", "row-lsb")


def encode_byte_msb_layout(bitmap):
    """The byte layout with the most significant bit on top: reads upright at width W."""
    return encode_byte_layout(bitmap).translate(MIRRORED)


def encode_row_layout(bitmap, layout="row", word=1):
    """Row after row, each ceil(W/8) bytes grown to whole words of `word` bytes: reads upright at
    that many bytes a row."""
    width = len(bitmap[0])
    row_bytes = -(-width // 8)
    row_bytes = -(-row_bytes // word) * word
    out = bytearray()
    for row in bitmap:
        value = 0
        for x, v in enumerate(row):
            value |= v << (8 * row_bytes - 1 - x)
        line = value.to_bytes(row_bytes, "big")
        out += line.translate(MIRRORED) if layout == "row-lsb" else line
    return bytes(out)


def encode_glyphs(glyphs, layout):
    """Glyph after glyph, each in the layout of its own."""
    encode = {"byte": encode_byte_layout, "byte-msb": encode_byte_msb_layout, "packed": encode_packed_layout,
              "row": encode_row_layout, "row-lsb": lambda g: encode_row_layout(g, "row-lsb")}[layout]
    return b"".join(encode(glyph) for glyph in glyphs)


def render(data, width, layout):
    """The bitmap the viewer shows for these bytes as one tall column of the given width (in the
    row layouts, `width` bytes a row)."""
    if layout in ROW_LAYOUTS:
        if layout == "row-lsb":
            data = data.translate(MIRRORED)
        return [[data[i] >> (7 - x % 8) & 1 if i < len(data) else 0
                 for x in range(8 * width) for i in [top + x // 8]] for top in range(0, len(data), width)]
    if layout == "byte-msb":
        data, layout = data.translate(MIRRORED), "byte"
    if layout == "byte":
        band_count = -(-len(data) // width)
        rows = [[0] * width for _ in range(band_count * BYTE_BAND)]
        for i, value in enumerate(data):
            top, x = i // width * BYTE_BAND, i % width
            for k in range(8):
                if value >> k & 1:
                    rows[top + k][x] = 1
        return rows
    cells = -(-width // 2)
    band_count = -(-len(data) // (3 * cells))
    rows = [[0] * (2 * cells) for _ in range(band_count * PACKED_BAND)]
    for cell in range(len(data) // 3):
        b0, b1, b2 = data[3 * cell:3 * cell + 3]
        top, x = cell // cells * PACKED_BAND, cell % cells * 2
        for k in range(4):
            rows[top + k][x] = b0 >> k & 1
            rows[top + k][x + 1] = b0 >> (k + 4) & 1
        for k in range(8):
            rows[top + 4 + k][x] = b1 >> k & 1
            rows[top + 4 + k][x + 1] = b2 >> k & 1
    return rows
