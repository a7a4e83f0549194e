"""Fonts stored as LCD libraries and character ROMs store them, beyond the plain glyph tables:
small fixed fonts with no blank column, glyph tables of thousands of 12 to 16 pixel glyphs,
proportional fonts and fonts of records, and fonts in the byte-msb and row layouts."""

import fonts
import lcd
from graphics import Region, caps_height, glyph_range, ink_width, multiples

MAX_WIDTH = 616
TABLE_GLYPHS = (1000, 1500, 2000, 3000)
ROM_ROWS = 8  # a character ROM's cell: 7 rows of the glyph and the cursor's row


def small_fixed_font(rng, library):
    """5 x 7 (or 5 x 8, 6 x 8) glyphs cut to their ink, one byte a column and no blank column
    between them, as graphic-LCD libraries keep them: the driver adds the gap when it draws."""
    face = library.face(rng, lambda f: caps_height(f) <= 8 and 5 <= ink_width(f) <= 6)
    width = ink_width(face)
    height = rng.choice((7, 7, 8))
    first, end = glyph_range(rng, face)
    glyphs = fonts.cut(face, width, height)[first:end]
    return Region(lcd.encode_glyphs(glyphs, "byte"), "font", "byte", multiples(width),
                  f"{face.name} cut to its ink, {width}x{height}, glyphs {first:#x}-{end - 1:#x}, column bytes",
                  ["small-fixed-font"], header=(first, end - first, (width, height)))


def rom_font(rng, library):
    """A character ROM: each glyph 8 rows of one byte, its 5 pixels in the low bits, the most
    significant of them on the left; it reads upright in the row layout at one byte a row."""
    face = library.face(rng, lambda f: caps_height(f) <= 7 and ink_width(f) <= 5)
    first, end = glyph_range(rng, face)
    glyphs = [[[0] * 3 + row for row in glyph] for glyph in fonts.cut(face, 5, ROM_ROWS)[first:end]]
    return Region(lcd.encode_glyphs(glyphs, "row"), "font", "row", [1],
                  f"{face.name} in a character ROM's 5x8 cells, glyphs {first:#x}-{end - 1:#x}",
                  ["small-fixed-font", "row"], header=(first, end - first, (5, ROM_ROWS)))


def large_glyph_table(rng, library):
    """A thousand or more glyphs of 12 to 16 pixels, each stored band after band (the upper band,
    then the lower): it reads upright only at the glyph's width."""
    name = rng.choice(library.table_names)
    face = library.load(name)
    inked = [g for g in face.glyphs[256:] if any(map(any, g))]
    count = min(len(inked), rng.choice(TABLE_GLYPHS))
    first = rng.randrange(0, len(inked) - count + 1)
    glyphs = inked[first:first + count]
    return Region(lcd.encode_glyphs(glyphs, "byte"), "font", "byte", [face.width],
                  f"{name}, {count} glyphs of {face.width}x{face.height} from the {first}th, band after band",
                  ["large-glyph-table", "tall-font"], header=(first & 0xFF, count, (face.width, face.height)))


def proportional_glyphs(face, height):
    """Every glyph cut to `height` rows and to its own width from its first inked column: its
    advance in a proportional face, its ink and one blank column in a fixed one."""
    cells = fonts.cut(face, face.width, height)
    glyphs = []
    for code in range(0x20, min(0x7F, len(cells))):
        cell = cells[code]
        inked = [x for row in cell for x, v in enumerate(row) if v]
        left = min(inked) if inked else 0
        ink = max(inked) - left + 1 if inked else 2
        width = max(face.advances[code], ink) if face.advances else ink + 1
        glyphs.append([(row[left:left + width] + [0] * width)[:width] for row in cell])
    return glyphs


def proportional_font(rng, library):
    """A proportional font up to 8 rows tall, one byte a column: the columns of glyph after glyph,
    or records of a width byte and then the columns. Any width at least as wide as its widest
    glyph shows it upright, its glyphs wrapping at the edge."""
    small = [n for n in library.proportional_names if caps_height(library.load(n)) <= 8]
    proportional = bool(small) and rng.random() < 0.7
    if proportional:
        face = library.load(rng.choice(small))
    else:
        face = library.face(rng, lambda f: caps_height(f) <= 8)
    height = max(caps_height(face), rng.choice((7, 8)))
    glyphs = proportional_glyphs(face, height)
    records = rng.random() < 0.5
    data = bytearray()
    for glyph in glyphs:
        if records:
            data.append(len(glyph[0]))
        data += lcd.encode_byte_layout(glyph)
    widest = max(len(g[0]) for g in glyphs) + records
    kind = "records of a width byte and the columns" if records else "columns"
    return Region(bytes(data), "font", "byte", list(range(widest, MAX_WIDTH + 1)),
                  f"{face.name} at {height} rows, {'its advances' if proportional else 'cut to each ink'}, {kind}",
                  ["proportional-font"], header=(0x20, len(glyphs), (widest, height)))


def ordered_font(rng, library, layout):
    """A fixed font in a layout of its own: in byte-msb as a byte-layout font with the bits
    mirrored; in the row layouts glyph after glyph, each row ceil(w/8) bytes, as console fonts and
    XBM-style tables store them, reading upright only at one glyph's row length."""
    if layout == "byte-msb":
        face = library.face(rng, lambda f: caps_height(f) <= 9)
        width = min(8, ink_width(face) + rng.choice((0, 1)))
        height = rng.choice((7, 8))
        widths = multiples(width)
    else:
        face = library.face(rng, lambda f: f.height <= 32)
        width, height = face.width, face.height
        widths = [-(-width // 8)]
    first, end = glyph_range(rng, face)
    glyphs = fonts.cut(face, width, height)[first:end] if layout == "byte-msb" else face.glyphs[first:end]
    return Region(lcd.encode_glyphs(glyphs, layout), "font", layout, widths,
                  f"{face.name}, {width}x{height}, glyphs {first:#x}-{end - 1:#x}, {layout} layout",
                  [layout], header=(first, end - first, (width, height)))
