"""Device UI screens drawn as firmware draws them: menus with a highlighted line, gauges and bar
graphs, clocks and status bars of small icons, in the faces and icons of a set."""

import pictures
from graphics import paste, text_bitmap

SCREENS = ((84, 48), (96, 64), (128, 32), (128, 64), (128, 64), (160, 80), (192, 64), (240, 128))
WORDS = ("MENU", "SETTINGS", "VOLUME", "BRIGHTNESS", "CONTRAST", "TIMER", "ALARM", "BACK", "SAVE", "EXIT",
         "MODE", "AUTO", "MANUAL", "SPEED", "LEVEL", "INFO", "RESET", "TEMP", "PRESSURE", "BATTERY")


def blank(width, height):
    return [[0] * width for _ in range(height)]


def box(canvas, x0, y0, x1, y1, fill=False):
    for y in range(max(0, y0), min(len(canvas), y1 + 1)):
        for x in range(max(0, x0), min(len(canvas[0]), x1 + 1)):
            if fill or y in (y0, y1) or x in (x0, x1):
                canvas[y][x] = 1


def invert(canvas, x0, y0, x1, y1):
    for y in range(max(0, y0), min(len(canvas), y1 + 1)):
        for x in range(max(0, x0), min(len(canvas[0]), x1 + 1)):
            canvas[y][x] ^= 1


def battery(canvas, x, y, level):
    box(canvas, x, y, x + 12, y + 6)
    box(canvas, x + 13, y + 2, x + 14, y + 4, fill=True)
    box(canvas, x + 2, y + 2, x + 2 + round(8 * level), y + 4, fill=True)


def signal(canvas, x, y, bars):
    for i in range(4):
        if i < bars:
            box(canvas, x + 3 * i, y + 6 - 2 * i, x + 3 * i + 1, y + 6, fill=True)


def status_bar(rng, canvas, face, library):
    """A row of status icons and the time across the top, with a rule under it."""
    width = len(canvas[0])
    signal(canvas, 1, 1, rng.randint(1, 4))
    battery(canvas, width - 17, 1, rng.random())
    clock = text_bitmap(face, f"{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}", 5 * face.width)
    paste(canvas, clock[:9], (width - 5 * face.width) // 2, 0)
    if rng.random() < 0.5:
        _, path = library.icon(rng, 8, symbolic=True)
        paste(canvas, pictures.one_bit(path, 8, "silhouette"), 16, 0)
    for x in range(width):
        canvas[9][x] = 1
    return 11


def menu(rng, canvas, face, top):
    """Lines of words, one of them shown inverted, and a scroll bar at the right."""
    width, height = len(canvas[0]), len(canvas)
    pitch = face.height + 1
    lines = max(1, (height - top) // pitch)
    chosen = rng.randrange(lines)
    for i in range(lines):
        y = top + i * pitch
        paste(canvas, text_bitmap(face, rng.choice(WORDS), width - 10), 3, y)
        if i == chosen:
            invert(canvas, 0, y - 1, width - 7, y + face.height - 1)
    box(canvas, width - 5, top, width - 1, height - 1)
    thumb = top + rng.randrange(max(1, height - top - 8))
    box(canvas, width - 4, thumb, width - 2, thumb + 6, fill=True)


def gauge(rng, canvas, face, top):
    """A big reading, its name and a bar graph, in a frame."""
    width, height = len(canvas[0]), len(canvas)
    box(canvas, 0, top, width - 1, height - 1)
    paste(canvas, text_bitmap(face, rng.choice(WORDS), width - 6), 3, top + 2)
    value = text_bitmap(face, f"{rng.randint(0, 999)}", 4 * face.width)
    scale = 2 if height - top > 3 * face.height + 10 else 1
    big = [[v for v in row for _ in range(scale)] for row in value for _ in range(scale)]
    paste(canvas, big, width - 4 * face.width * scale - 4, top + face.height + 3)
    bar_top = height - 9
    box(canvas, 3, bar_top, width - 4, bar_top + 5)
    box(canvas, 5, bar_top + 2, 5 + round((width - 11) * rng.random()), bar_top + 3, fill=True)
    for x in range(3, width - 3, max(4, (width - 6) // 10)):
        canvas[bar_top - 2][x] = 1


def screen(rng, library):
    """A UI screen: a status bar now and then, over a menu or a gauge."""
    width, height = rng.choice(SCREENS)
    canvas = blank(width, height)
    face = library.face(rng, lambda f: f.height <= (8 if height <= 48 else 12))
    top = status_bar(rng, canvas, face, library) if rng.random() < 0.6 and height >= 48 else 0
    kind = rng.choice(("menu", "gauge"))
    (menu if kind == "menu" else gauge)(rng, canvas, face, top + 1)
    return canvas, f"UI screen {width}x{height}: {kind}{' under a status bar' if top else ''}, {face.name}"
