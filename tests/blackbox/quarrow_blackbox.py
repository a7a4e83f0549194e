#!/usr/bin/env python3
"""Drives the real program under Wine on an X display with real key events.

It checks what only the window system does for the program: the accelerator
table's translation of keys (keypad against main-keyboard plus and minus, and
no Go to or Width key while their menu items are grayed), the Open dialog and
its error box, the page as pixels on the screen, and File > Exit ending the
process. Every wait polls for a window, the input focus or the pixels.

Needs DISPLAY, xdotool, ImageMagick (import) and wine, and a Wine prefix in
WINEPREFIX.

Usage: quarrow_blackbox.py --exe quarrow.exe --sample demo.fls --artifacts DIR
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

PAGE_WIDTH = 620
PAGE_HEIGHT = 440
ROW_PITCH = 8
ROWS_PER_COLUMN = 55
COLUMN_GAP = 4

MAIN_TITLE = "Quarrow v1.1 - by Tavik"
DEADLINE_SECONDS = 90
WINDOW_TIMEOUT = 30
PICTURE_TIMEOUT = 15


class Failure(Exception):
    pass


class Clock:
    def __init__(self):
        self.start = time.monotonic()

    def remaining(self):
        return self.start + DEADLINE_SECONDS - time.monotonic()

    def elapsed(self):
        return time.monotonic() - self.start


CLOCK = Clock()


def log(message):
    print(f"[{CLOCK.elapsed():6.2f}s] {message}", flush=True)


def wait_for(what, probe, timeout):
    """Polls probe() until it returns a true value, which is returned."""
    end = time.monotonic() + min(timeout, max(CLOCK.remaining(), 0))
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.02)


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=10)
    if check and result.returncode != 0:
        raise Failure(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
    return result.stdout


REGEX_SPECIAL = set(".^$*+?()[]{}|\\")


def find_windows(title, only_visible=True):
    """Top-level windows whose name is exactly title, by default only the visible ones."""
    pattern = "^" + "".join("\\" + c if c in REGEX_SPECIAL else c for c in title) + "$"
    visible = ["--onlyvisible"] if only_visible else []
    out = xdotool("search", *visible, "--name", pattern, check=False)
    return [int(line) for line in out.split()]


def focused_window():
    out = xdotool("getwindowfocus", check=False).strip()
    return int(out) if out.isdigit() else None


def focus(window, what):
    """Gives window the input focus and waits until it has it. With no window manager, Wine
    hands the X input focus to a dialog that opens and back to the main window when it closes,
    but now and then, under load, not at all; keys would then go to the wrong window. So the
    focus is given here, as a window manager would."""
    def probe():
        if focused_window() == window:
            return True
        xdotool("windowfocus", str(window), check=False)
        return False
    try:
        wait_for(f"the input focus on {what}", probe, WINDOW_TIMEOUT)
    except Failure as failure:
        raise Failure(f"{failure} (window {window}; the focus is on {focused_window()})") from None


def wait_for_dialog(title):
    """A dialog box, once it has the input focus."""
    window = wait_for(f'the window "{title}"', lambda: (find_windows(title) or [None])[0],
                      WINDOW_TIMEOUT)
    focus(window, f'"{title}"')
    return window


def wait_window_gone(title):
    wait_for(f'the window "{title}" to close', lambda: not find_windows(title), WINDOW_TIMEOUT)


def focus_back(s, title):
    """After a dialog closes, the main window gets the focus again."""
    wait_window_gone(title)
    focus(s.window, "the main window again")


def keys(*names):
    xdotool("key", "--clearmodifiers", *names)


def capture(window):
    """The window's pixels as (width, height, mask): mask[i] is 1 for black, 0 for the
    window colour (white) and 2 for anything else, which no expected page contains."""
    result = subprocess.run(["import", "-silent", "-window", str(window), "-depth", "8", "pgm:-"],
                            capture_output=True, timeout=10)
    if result.returncode != 0:
        raise Failure(f"import failed: {result.stderr.decode(errors='replace').strip()}")
    data = result.stdout
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    magic, width, height = fields[0], int(fields[1]), int(fields[2])
    if magic != b"P5" or int(fields[3]) != 255:
        raise Failure("unexpected screenshot format")
    pixels = data[pos + 1:pos + 1 + width * height]
    return width, height, pixels.translate(BLACK_TABLE)


BLACK_TABLE = bytes([1] + [2] * 254 + [0])


def expected_page(data, offset, width):
    """The page in the byte layout: mask of PAGE_WIDTH x PAGE_HEIGHT, 1 where a set bit is drawn."""
    page = bytearray(PAGE_WIDTH * PAGE_HEIGHT)
    p = offset
    x0 = 0
    while x0 < PAGE_WIDTH and p < len(data):
        for y0 in range(0, PAGE_HEIGHT, ROW_PITCH):
            for x in range(x0, x0 + width):
                if p < len(data) and x < PAGE_WIDTH:
                    byte = data[p]
                    for k in range(8):
                        if byte >> k & 1:
                            page[(y0 + k) * PAGE_WIDTH + x] = 1
                p += 1
        x0 += width + COLUMN_GAP
    return bytes(page)


def page_matches(shot, origin, page):
    width, height, mask = shot
    ox, oy = origin
    if ox + PAGE_WIDTH > width or oy + PAGE_HEIGHT > height:
        return False
    for y in range(PAGE_HEIGHT):
        row = (oy + y) * width + ox
        if mask[row:row + PAGE_WIDTH] != page[y * PAGE_WIDTH:(y + 1) * PAGE_WIDTH]:
            return False
    return True


def mismatches(shot, origin, page):
    width, _, mask = shot
    ox, oy = origin
    return sum(mask[(oy + y) * width + ox + x] != page[y * PAGE_WIDTH + x]
               for y in range(PAGE_HEIGHT) for x in range(PAGE_WIDTH))


def find_origin(shot, page):
    """The client origin inside the window: where the page's picture sits in the frame Wine draws."""
    width, height, _ = shot
    for oy in range(0, min(height - PAGE_HEIGHT, 120) + 1):
        for ox in range(0, min(width - PAGE_WIDTH, 40) + 1):
            if page_matches(shot, (ox, oy), page):
                return (ox, oy)
    return None


class Session:
    def __init__(self, args):
        self.args = args
        self.proc = None
        self.window = None
        self.origin = None
        self.last_shot = None
        with open(args.sample, "rb") as f:
            self.data = f.read()

    def start(self):
        env = dict(os.environ)
        env.setdefault("WINEDEBUG", "-all")
        os.makedirs(self.args.artifacts, exist_ok=True)
        wine_log = open(os.path.join(self.args.artifacts, "blackbox-wine.log"), "wb")
        self.proc = subprocess.Popen(["wine", self.args.exe], env=env, stdin=subprocess.DEVNULL,
                                     stdout=wine_log, stderr=subprocess.STDOUT)
        wine_log.close()
        log(f"started wine, pid {self.proc.pid}")

        def main_window():
            if self.proc.poll() is not None:
                raise Failure(f"the program ended with exit code {self.proc.returncode} before its window came up")
            return (find_windows(MAIN_TITLE) or [None])[0]
        try:
            self.window = wait_for(f'the window "{MAIN_TITLE}"', main_window, WINDOW_TIMEOUT)
        except Failure:
            if find_windows(MAIN_TITLE, only_visible=False):
                raise Failure("the main window exists but was never shown") from None
            raise
        log(f"main window {self.window}")
        focus(self.window, "the main window")

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)

    def shot(self):
        self.last_shot = capture(self.window)
        return self.last_shot

    def expect_page(self, offset, width, what):
        page = expected_page(self.data, offset, width)
        try:
            if self.origin is None:
                self.origin = wait_for(what, lambda: find_origin(self.shot(), page), PICTURE_TIMEOUT)
                log(f"client origin in the window: {self.origin}")
            else:
                wait_for(what, lambda: page_matches(self.shot(), self.origin, page), PICTURE_TIMEOUT)
        except Failure:
            if self.origin is not None and self.last_shot is not None:
                count = mismatches(self.last_shot, self.origin, page)
                raise Failure(f"timed out waiting for {what}: {count} pixels differ") from None
            raise
        log(f"page shows {what}")

    def save_screenshot(self, path, window=None):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["import", "-silent", "-window", str(window or self.window), path],
                       check=True, timeout=10)
        log(f"screenshot {path}")


def check_no_dialog_keys_without_dump(s):
    # Ctrl+G and Ctrl+W belong to grayed menu items: no dialog. Ctrl+K, queued after them,
    # opens Keys only if neither of them opened a modal box first.
    keys("ctrl+g", "ctrl+w", "ctrl+k")
    wait_for_dialog("Keys")
    for title in ("Go to...", "Width..."):
        if find_windows(title):
            raise Failure(f'"{title}" opened while no dump was loaded')
    keys("Escape")
    focus_back(s, "Keys")
    log("Ctrl+G and Ctrl+W did nothing with no dump loaded; Keys opened and closed")


def check_open_cancelled(s):
    keys("ctrl+o")
    wait_for_dialog("Open")
    xdotool("type", "--delay", "10", "no such name")
    keys("Escape")
    wait_window_gone("Open")
    wait_for_dialog("Error")
    keys("Return")
    focus_back(s, "Error")
    log('cancelled Open dialog gave the "Error" box')


def open_sample(s):
    keys("ctrl+o")
    wait_for_dialog("Open")
    windows_path = "Z:" + os.path.abspath(s.args.sample).replace("/", "\\")
    xdotool("type", "--delay", "10", windows_path)
    keys("Return")
    focus_back(s, "Open")
    s.expect_page(0, 64, "the sample at offset 0, width 64")


def check_keys(s):
    step = (PAGE_WIDTH // (67 + COLUMN_GAP)) * 67 * ROWS_PER_COLUMN
    keys("KP_Add", "KP_Add", "KP_Add", "Next")
    s.expect_page(step, 67, f"width 67 at offset {step} after keypad + three times and Page Down")
    # The main keyboard's plus and minus must do nothing; End, queued after them, shows
    # that they have been handled.
    keys("plus", "minus", "shift+equal", "End")
    s.expect_page(step + 1, 67, "only End acting after main-keyboard plus and minus")
    keys("KP_Subtract")
    s.expect_page(step + 1, 66, "width 66 after keypad -")


def check_exit(s):
    keys("alt+f", "x")
    try:
        code = s.proc.wait(timeout=max(min(WINDOW_TIMEOUT, CLOCK.remaining()), 1))
    except subprocess.TimeoutExpired:
        raise Failure("the process did not end after File > Exit") from None
    if code != 0:
        raise Failure(f"the process ended with exit code {code}")
    log("File > Exit ended the process")


def preflight(args):
    if not os.environ.get("DISPLAY"):
        raise Failure("DISPLAY is not set: run under an X server, e.g. tools/virtual-screen ctest")
    for tool in ("xdotool", "import", "wine"):
        if not shutil.which(tool):
            raise Failure(f"{tool} not found")
    prefix = os.environ.get("WINEPREFIX")
    if not prefix or not os.path.isfile(os.path.join(prefix, "system.reg")):
        raise Failure(f"no Wine prefix at WINEPREFIX={prefix!r}: create it first")
    for path in (args.exe, args.sample):
        if not os.path.isfile(path):
            raise Failure(f"{path} not found")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    # A test runner's timeout sends SIGTERM: end the program too, not only this script.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("FAIL: terminated"))

    session = None
    try:
        preflight(args)
        session = Session(args)
        session.start()
        check_no_dialog_keys_without_dump(session)
        check_open_cancelled(session)
        check_no_dialog_keys_without_dump(session)
        open_sample(session)
        session.save_screenshot(os.path.join(args.artifacts, "quarrow.png"))
        check_keys(session)
        check_exit(session)
    except Failure as failure:
        if session and session.proc and session.proc.poll() is None:
            try:
                session.save_screenshot(os.path.join(args.artifacts, "blackbox-failure.png"),
                                        "root")
            except (subprocess.SubprocessError, OSError):
                pass
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        if session:
            session.stop()
    log("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
