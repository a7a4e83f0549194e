"""The graphics placed in a dump: fonts cut from console and X11 bitmap fonts, pictures from icon
themes and desktop artwork, stored as LCD drivers store them, each with the widths at which the
viewer shows it upright."""

import glob
import hashlib
import os
from dataclasses import dataclass, field

from PIL import Image

import fonts
import lcd
import pictures

MAX_WIDTH = 616
CONSOLE_FONTS = "/usr/share/consolefonts"
ICON_THEME = "/usr/share/icons/Adwaita"
ARTWORK_FOLDERS = ("/usr/share/plymouth/themes", "/usr/share/desktop-base")  # boot splashes, logos
X_FONTS = "/usr/share/fonts/X11"
# The unseen set's pictures: another icon theme, and wallpapers of another desktop.
UNSEEN_ICON_THEME = "/usr/share/icons/Tango"
UNSEEN_WALLPAPERS = "/usr/share/backgrounds/gnome"
WALLPAPER_SIZE = (600, 400)
SMALL_BYTES = 512  # a small logo is shorter than this
BLANK_INK = 0.06
FAINT_INK = 0.02
DRAWING_TRIES = 10
INVERTED_SHARE = 0.1  # pictures made for displays whose set bit is a lit pixel

# Faces, not files: the charset variants of one face share their glyphs, so a face belongs to one set.
FACES = {
    "train": ("Terminus12x6", "Fixed13", "Goha12", "Goha14", "Fixed16", "VGA16", "Terminus14",
              "TerminusBold16", "TerminusBoldVGA14", "Terminus18x10", "TerminusBold20x10",
              "TerminusBold22x11", "Terminus24x12", "TerminusBold28x14", "Terminus32x16", "VGA28x16",
              "Goha16"),
    "heldout": ("VGA8", "VGA14", "GohaClassic12", "GohaClassic14", "Fixed14", "Fixed15", "Fixed18",
                "Terminus16", "TerminusBold14", "TerminusBoldVGA16", "Terminus20x10", "TerminusBold18x10",
                "Terminus22x11", "TerminusBold24x12", "Terminus28x14", "VGA32x16", "TerminusBold32x16",
                "GohaClassic16"),
}

# X11 bitmap fonts by file: fixed faces (used as the console faces are), glyph tables of thousands
# of 12 to 16 pixel glyphs, and proportional faces. The unseen set's come from packages of their own.
X_FACES = {
    "train": {"fixed": ("misc/5x7", "misc/6x10", "misc/7x13", "misc/9x15", "misc/10x20", "misc/clR6x8",
                        "misc/clR7x10", "misc/clR8x13", "misc/clB8x8", "misc/4x6"),
              "tables": ("misc/jiskan16", "misc/k14", "misc/gb16st"),
              "proportional": ("100dpi/helvR08", "100dpi/helvB08", "100dpi/helvR10", "100dpi/ncenR08",
                               "100dpi/ncenR10", "100dpi/luRS08", "100dpi/lubR08", "100dpi/lubR10")},
    "heldout": {"fixed": ("misc/5x8", "misc/6x9", "misc/6x12", "misc/6x13", "misc/7x14", "misc/8x13",
                          "misc/9x18", "misc/clR6x10", "misc/clR6x12", "misc/clR7x8", "misc/clR8x8", "misc/clR5x8"),
                "tables": ("misc/12x13ja", "misc/gb16fs", "misc/hanglm16", "misc/hanglg16"),
                "proportional": ("100dpi/timR08", "100dpi/timR10", "100dpi/timB08", "100dpi/charR08",
                                 "100dpi/charR10", "100dpi/lutRS08", "100dpi/luBS08", "100dpi/charB08")},
    "unseen": {"fixed": ("misc/shnm6x12r", "misc/shnm7x14r", "misc/shnm8x16r", "misc/shnm9x18r",
                         "misc/mplus_f10r", "misc/mplus_f12r", "misc/mplus_f10b", "misc/shnm8x16rb"),
               "tables": ("misc/shnmk12", "misc/shnmk14", "misc/shnmk16", "misc/shnmk12min", "misc/shnmk16min"),
               "proportional": ("misc/mplus_h10r", "misc/mplus_h12r", "misc/mplus_h10b", "misc/mplus_h12b")},
}

DIGITS = (0x2B, 0x3B)  # "+,-./0123456789:", the large digits of a clock or a meter
# The desktop artwork's themes, split by hand: a hash leaves too few themes to be fair.
THEMES = {"train": ("emerald", "homeworld", "moonlight", "spacefun"),
          "heldout": ("joy", "lines", "softwaves", "futureprototype", "logo"), "unseen": ()}

GLYPH_RANGES = ((0x20, 0x80), (0x20, 0x80), (0x20, 0x80), (0x30, 0x5B), (0x20, 0x100), (0x00, 0x100))


@dataclass
class Region:
    data: bytes
    kind: str
    layout: str
    widths: list
    source: str
    tags: list = field(default_factory=list)
    header: tuple = ()  # a font's first glyph, glyph count and (width, height) of its cell


def multiples(pitch):
    return list(range(pitch, MAX_WIDTH + 1, pitch))


def packed_multiples(pitch):
    return sorted({w for k in multiples(pitch) for w in (k - 1, k)})


def artwork_theme(folder, path):
    """The theme whose drawing a file of the desktop artwork shows; the distribution's logo, of
    which every theme carries a copy, counts as a theme of its own."""
    relative = os.path.relpath(path, folder)
    if os.path.basename(path).startswith("debian") or relative.startswith("debian-logos"):
        return "logo"
    theme = relative.split(os.sep)[0].split("-")[0]
    return "emerald" if theme == "debian" else theme  # the default theme is emerald's copy


def picture_set(name):
    """Every picture goes to one set, by a hash of its name: all sizes of an icon, its mirrored
    (-rtl) and its one-colour (-symbolic) drawings together."""
    stem = name.split(".")[0].replace("-symbolic", "").replace("-rtl", "")
    return "heldout" if hashlib.sha1(stem.encode()).digest()[0] % 2 else "train"


class Library:
    """The source fonts and pictures of one set."""

    def __init__(self, set_name):
        self.face_files = {}
        for path in sorted(glob.glob(os.path.join(CONSOLE_FONTS, "*.psf.gz"))):
            face = os.path.basename(path)[:-len(".psf.gz")].split("-", 1)[-1]
            if face in FACES.get(set_name, ()):
                self.face_files.setdefault(face, []).append(path)
        x_faces = X_FACES[set_name]
        for stem in x_faces["fixed"]:
            self.face_files[stem] = [os.path.join(X_FONTS, stem + ".pcf.gz")]
        self.table_names, self.proportional_names = x_faces["tables"], x_faces["proportional"]
        self.faces = {}
        self.icons = {}
        theme = UNSEEN_ICON_THEME if set_name == "unseen" else ICON_THEME
        for path in sorted(glob.glob(os.path.join(theme, "*", "*", "*.png"))):
            size = os.path.basename(os.path.dirname(os.path.dirname(path)))
            name = os.path.basename(path)[:-len(".png")]
            if (set_name == "unseen" or picture_set(name) == set_name) and "x" in size:
                self.icons.setdefault(name, {})[int(size.split("x")[0])] = path
        self.icon_names = sorted(self.icons)
        self.artwork, self.wallpapers = [], []
        if set_name == "unseen":
            self.wallpapers = sorted(glob.glob(os.path.join(UNSEEN_WALLPAPERS, "*.webp")))
            largest = [sizes[max(sizes)] for sizes in self.icons.values()]
            self.artwork = [(path, False) for path in largest[::7]]
        for folder in ARTWORK_FOLDERS:
            found = glob.glob(os.path.join(folder, "**", "*.png"), recursive=True)
            for path in sorted({os.path.realpath(p) for p in found}):
                if artwork_theme(folder, path) not in THEMES[set_name]:
                    continue
                with Image.open(path) as image:
                    width, height = image.size
                    if width >= WALLPAPER_SIZE[0] and height >= WALLPAPER_SIZE[1]:
                        self.wallpapers.append(path)
                    elif min(width, height) >= 16:
                        opaque = image.convert("RGBA").getchannel("A").getextrema()[0] == 255
                        self.artwork.append((path, opaque))
        missing = [p for p in self.face_files.values() for p in p if not os.path.exists(p)]
        if missing or not (self.face_files and self.icon_names and self.artwork and self.wallpapers):
            raise SystemExit(f"no source fonts or pictures for the {set_name} set: run tools/setup test")

    def face(self, rng, wanted=None):
        names = sorted(n for n in self.face_files if wanted is None or wanted(self.load(n)))
        name = rng.choice(names or sorted(self.face_files))
        return self.load(name)

    def load(self, name):
        if name not in self.faces:
            files = self.face_files[name] if name in self.face_files else [os.path.join(X_FONTS, name + ".pcf.gz")]
            path = next((p for p in files if "/Lat15-" in p or "/Uni2-" in p), files[0])
            read = fonts.read_pcf if path.endswith(".pcf.gz") else fonts.read_psf
            self.faces[name] = read(path, name)
        return self.faces[name]

    def icon(self, rng, width, symbolic=None):
        names = [n for n in self.icon_names if symbolic is None or n.endswith(".symbolic") == symbolic]
        name = rng.choice(names or self.icon_names)
        sizes = self.icons[name]
        fitting = [s for s in sizes if s >= width]
        size = min(fitting) if fitting else max(sizes)
        return name, sizes[size]


def caps_height(face):
    top, bottom, _, _ = fonts.ink_box(face, fonts.CAPITALS)
    return bottom - top + 1


def ink_width(face):
    _, _, left, right = fonts.ink_box(face, fonts.PRINTABLE)
    return right - left + 1


def glyph_range(rng, face):
    first, end = rng.choice(GLYPH_RANGES)
    return first, min(end, len(face.glyphs))


def small_font(rng, library):
    face = library.face(rng, lambda f: caps_height(f) <= 9)
    width = min(8, ink_width(face) + rng.choice((0, 1)))
    height = rng.choice((7, 8))
    first, end = glyph_range(rng, face)
    glyphs = fonts.cut(face, width, height)[first:end]
    return Region(lcd.encode_glyphs_byte(glyphs), "font", "byte", multiples(width),
                  f"{face.name} cut to {width}x{height}, glyphs {first:#x}-{end - 1:#x}, column bytes",
                  header=(first, end - first, (width, height)))


def tall_font(rng, library):
    face = library.face(rng, lambda f: f.height > 8)
    _, _, left, right = fonts.ink_box(face, fonts.PRINTABLE)
    width = rng.choice((face.width, right - left + 1))
    top, bottom, _, _ = fonts.ink_box(face, fonts.PRINTABLE)
    whole_bands = -(-caps_height(face) // 8) * 8
    height = rng.choice((face.height, bottom - top + 1, min(face.height, whole_bands)))
    first, end = DIGITS if face.height >= 20 and rng.random() < 0.3 else glyph_range(rng, face)
    glyphs = fonts.cut(face, width, height)[first:end]
    return Region(lcd.encode_glyphs_byte(glyphs), "font", "byte", [width],
                  f"{face.name} cut to {width}x{height}, glyphs {first:#x}-{end - 1:#x}, band after band",
                  ["tall-font"], header=(first, end - first, (width, height)))


def packed_font(rng, library):
    face = library.face(rng, lambda f: caps_height(f) <= 12)
    width = ink_width(face) + rng.choice((0, 1))
    width += width % 2
    top, bottom, _, _ = fonts.ink_box(face, fonts.PRINTABLE)
    height = min(12, bottom - top + 1)
    first, end = glyph_range(rng, face)
    glyphs = fonts.cut(face, width, height)[first:end]
    return Region(lcd.encode_glyphs_packed(glyphs), "font", "packed", packed_multiples(width),
                  f"{face.name} cut to {width}x{height}, glyphs {first:#x}-{end - 1:#x}, packed cells",
                  ["packed-font"], header=(first, end - first, (width, height)))


def text_bitmap(face, text, width):
    """One line of text in a face, as wide as `width` (cut or padded)."""
    rows = [[] for _ in range(face.height)]
    for ch in text:
        glyph = face.glyphs[ord(ch) % len(face.glyphs)]
        for r in range(face.height):
            rows[r] += glyph[r]
    return [(row + [0] * width)[:width] for row in rows]


def paste(canvas, bitmap, x0, y0):
    for y, row in enumerate(bitmap):
        if 0 <= y0 + y < len(canvas):
            for x, v in enumerate(row):
                if v and 0 <= x0 + x < len(canvas[0]):
                    canvas[y0 + y][x0 + x] = 1


def label(name):
    return name.split(".")[0].replace("-symbolic", "").replace("-", " ").upper()


def icon_picture(rng, library, width):
    name, path = library.icon(rng, width)
    method = pictures.choose_method(rng)
    return pictures.one_bit(path, width, method), f"{name} at {width} px, {method}"


def banner_picture(rng, library, width):
    height = rng.choice((32, 40, 48, 64, 80))
    name, path = library.icon(rng, max(width, 256))
    method = pictures.choose_method(rng, opaque=True)
    square = pictures.one_bit(path, width, method)
    top = max(0, (len(square) - height) // 2)
    return square[top:top + height], f"{name} at {width} px cut to {height} rows, {method}"


def splash_picture(rng, library, width):
    """A whole screen cut from a wallpaper or a boot splash."""
    height = rng.choice((32, 64) if width <= 128 else (64, 80, 128))
    path = rng.choice(library.wallpapers)
    method = rng.choice(("dither", "threshold"))
    return pictures.one_bit(path, width, method, height), f"{short(path)} as a {width}x{height} screen, {method}"


def artwork_picture(rng, library, width):
    """A logo or an element of a boot splash at its own aspect, at most 128 rows."""
    path, opaque = rng.choice(library.artwork)
    method = pictures.choose_method(rng, opaque)
    bitmap = pictures.one_bit(path, width, method)
    top = max(0, (len(bitmap) - 128) // 2)
    return bitmap[top:top + 128], f"{short(path)} at {width} px, {method}"


def short(path):
    return "/".join(path.split("/")[-3:])


def screen_picture(rng, library, width, sparse=False):
    """An LCD screen: an icon at the left and a few lines of text in a face of the set."""
    height = rng.choice((32, 48, 64) if width <= 128 else (64, 80, 96, 128))
    canvas = [[0] * width for _ in range(height)]
    face = library.face(rng, lambda f: f.height <= 16)
    icon_size = rng.choice((16, 24)) if sparse else min(height - 8, width // 3)
    name, path = library.icon(rng, icon_size)
    method = "outline" if sparse else pictures.choose_method(rng)
    paste(canvas, pictures.one_bit(path, icon_size, method), 4, (height - icon_size) // 2)
    text = label(name)
    lines = 1 if sparse else max(1, min(3, (height - 4) // (face.height + 2)))
    words = text.split() or [text]
    for i in range(lines):
        line = text_bitmap(face, words[i % len(words)], width - icon_size - 12)
        paste(canvas, line, icon_size + 10, 4 + i * (face.height + 2))
    if not sparse and rng.random() < 0.5:
        for x in range(width):
            canvas[0][x] = canvas[height - 1][x] = 1
        for y in range(height):
            canvas[y][0] = canvas[y][width - 1] = 1
    return canvas, f"screen {width}x{height}: {name} ({method}) and {face.name} text"


NEW_LAYOUTS = ("byte-msb", "row", "row-lsb")
ROW_WORDS = (1, 1, 2, 4)  # row layouts pad rows to whole bytes, or now and then to words


def image_region(bitmap, layout, source, word=1):
    """A picture stored in a layout, with the tags its size, its ink, its layout and its
    conversion call for."""
    width = len(bitmap[0])
    if layout == "packed":
        width += width % 2
        data, widths = lcd.encode_packed_layout(bitmap), [width - 1, width]
    elif layout in lcd.ROW_LAYOUTS:
        data = lcd.encode_row_layout(bitmap, layout, word)
        widths = [len(data) // len(bitmap)]
    elif layout == "byte-msb":
        data, widths = lcd.encode_byte_msb_layout(bitmap), [width]
    else:
        data, widths = lcd.encode_byte_layout(bitmap), [width]
    region = Region(data, "image", layout, widths, source)
    if layout == "packed":
        region.tags.append("packed")
    if layout in NEW_LAYOUTS:
        region.tags.append(layout)
    if any(f", {method}" in source for method in pictures.DITHERS):
        region.tags.append("dither")
    if len(data) < SMALL_BYTES:
        region.tags.append("small")
    if pictures.ink_share(bitmap) < BLANK_INK:
        region.tags.append("blank")
    return region


def visible(make):
    """What `make` draws, drawn again while it comes out all but empty or all but black (a faint
    glow, a cut that missed the drawing, the silhouette of a plain box): nobody stores a picture
    that is nothing but padding."""
    for _ in range(DRAWING_TRIES):
        bitmap, source = make()
        if FAINT_INK <= pictures.ink_share(bitmap) <= 1 - FAINT_INK:
            break
    return bitmap, source


def picture(rng, library, layout="byte", width=None):
    """A picture of one of the shapes firmware carries, at a width from about 32 to 240."""
    bitmap, source = visible(lambda: any_picture(rng, library, width))
    if rng.random() < INVERTED_SHARE:
        bitmap = [[1 - v for v in row] for row in bitmap]
        source += ", inverted"
    return image_region(bitmap, layout, source, rng.choice(ROW_WORDS))


def photo(rng, library):
    """A photo or a piece of artwork dithered to one bit, by error diffusion or an ordered matrix."""
    width = rng.choice((84, 96, 128, 128, 160, 240))
    height = rng.choice((48, 64, 64, 96, 128))
    method = rng.choice(pictures.DITHERS)

    def draw():
        path = rng.choice(library.wallpapers + [p for p, _ in library.artwork[:len(library.wallpapers)]])
        return pictures.one_bit(path, width, method, height), f"{short(path)} as a {width}x{height} photo, {method}"
    bitmap, source = visible(draw)
    return image_region(bitmap, "byte", source)


def any_picture(rng, library, width):
    shapes = ("icon", "artwork", "screen", "banner", "splash") if width is None or width >= 84 else ("icon", "artwork")
    shape = rng.choices(shapes, (5, 3, 4, 2, 3)[:len(shapes)])[0]
    if shape == "artwork":
        width = width or rng.choice((32, 48, 64, 84, 96, 128, 160))
        return artwork_picture(rng, library, width)
    if shape == "splash":
        width = width or rng.choice((96, 128, 128, 160, 192, 240))
        return splash_picture(rng, library, width)
    if shape == "icon":
        width = width or rng.choice((32, 40, 48, 56, 64, 72, 84, 96, 112, 128))
        return icon_picture(rng, library, width)
    if shape == "screen":
        width = width or rng.choice((84, 96, 102, 122, 128, 160, 192, 240))
        return screen_picture(rng, library, width)
    width = width or rng.choice((96, 128, 160, 200, 240))
    return banner_picture(rng, library, width)


def small_logo(rng, library):
    width = rng.choice((32, 40, 48, 56, 64))

    def draw():
        name, path = library.icon(rng, width, symbolic=rng.random() < 0.5)
        method = rng.choice(("threshold", "silhouette", "outline"))
        bitmap = pictures.one_bit(path, width, method)
        height = min(len(bitmap), 8 * max(1, (SMALL_BYTES - 1) // width))
        return bitmap[:height], f"{name} at {width} px, {method}"
    bitmap, source = visible(draw)
    return image_region(bitmap, "byte", source)


def blank_picture(rng, library):
    width = rng.choice((96, 128, 128, 160, 240))
    bitmap, source = screen_picture(rng, library, width, sparse=True)
    return image_region(bitmap, "byte", source + ", mostly blank")


def tileset(rng, library):
    """Tiles stored tile after tile, or sprites drawn side by side on one sheet."""
    size = rng.choice((8, 16, 16, 24, 32) if rng.random() < 0.4 else (8, 16, 16))
    count = rng.choice((12, 16, 24, 32))
    method = rng.choice(("threshold", "silhouette", "outline"))
    tiles, names = [], []
    for _ in range(count):
        name, path = library.icon(rng, size, symbolic=True)
        tiles.append((pictures.one_bit(path, size, method) + [[0] * size] * size)[:size])
        names.append(name)
    if rng.random() < 0.3:
        across = rng.choice((4, 8))
        sheet = [sum((tiles[i + k][y] for k in range(across)), []) for i in range(0, count - across + 1, across)
                 for y in range(size)]
        region = image_region(sheet, "byte", f"a sheet of {count} sprites of {size}x{size} ({method}), {across} across")
        region.tags.append("tileset")
        return region
    data = b"".join(lcd.encode_byte_layout(tile) for tile in tiles)
    widths = multiples(size) if size <= 8 else [size]
    return Region(data, "image", "byte", widths,
                  f"{count} tiles of {size}x{size} ({method}), from {names[0]} on", ["tileset"])


def back_to_back(rng, library):
    """Two or three pictures of different widths with no byte between them."""
    widths = rng.sample((32, 48, 64, 84, 96, 128, 160), rng.choice((2, 3)))
    regions = [picture(rng, library, width=w) for w in widths]
    for region in regions:
        region.tags.append("back-to-back")
    return regions
