#!/usr/bin/env python3
"""Checks that quarrow-cli page draws exactly what the real window shows.

Opens dumps in the program under Wine on an X display, sets a table of views
through the Go to and Width boxes and the layout keys, and compares the
window's client area above the status line, 684 x 444 pixels, with the PNG
that quarrow-cli page writes for the same texts, decoded by PIL. Every wait
polls the screen.

Needs what quarrow_blackbox.py needs, plus PIL (python3-pil).

Usage: cli_exactness.py --exe quarrow.exe --cli quarrow-cli --sample demo.fls --artifacts DIR
"""

import argparse
import os
import random
import signal
import subprocess
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quarrow_blackbox as blackbox  # noqa: E402
from quarrow_blackbox import Failure, focus_back, keys, log, wait_for, wait_for_dialog  # noqa: E402

CLIENT_WIDTH = 684
CLIENT_HEIGHT = 444
STATUS_HEIGHT = 14
VIEW_TIMEOUT = 15
# The table takes longer than the black-box test's checks.
blackbox.DEADLINE_SECONDS = 240

# An odd size that is no multiple of three, so that the last packed cell is partial.
RANDOM_DUMP_SIZE = 100_001

# (what, Go to text, Width text, layout). Each view's status line differs from the one before,
# so that a new status line shows that the window has painted the view.
RANDOM_VIEWS = [
    ("odd width 67", "123", "67", 0),
    ("width 1", "0", "1", 0),
    ("width 616", "40", "616", 0),
    ("width 700", "0", "700", 0),
    ("near the end", "18000", "64", 0),
    ("negative offset", "-40", "64", 0),
    ("packed", "0", "64", 1),
    ("packed, odd width", "5", "63", 1),
    ("packed, near the end", "18500", "31", 1),
    ("packed, width 1", "0x10", "1", 1),
    ("width 64 again", "7BC0", "64", 0),
]
SAMPLE_VIEWS = [
    ("sample, packed, odd width", "7BC1", "97", 1),
]


def write_random_dump(path):
    with open(path, "wb") as f:
        f.write(random.Random(8).randbytes(RANDOM_DUMP_SIZE))


def client_area(shot, origin):
    """The mask rows of the client area above the status line, and the status line's."""
    width, _, mask = shot
    ox, oy = origin
    rows = [mask[(oy + y) * width + ox:(oy + y) * width + ox + CLIENT_WIDTH]
            for y in range(CLIENT_HEIGHT + STATUS_HEIGHT)]
    return b"".join(rows[:CLIENT_HEIGHT]), b"".join(rows[CLIENT_HEIGHT:])


def png_mask(path):
    """The PNG as the same mask as the screen: 1 for black, 0 for white, 2 for anything else."""
    image = Image.open(path)
    if image.size != (CLIENT_WIDTH, CLIENT_HEIGHT) or image.mode != "1":
        raise Failure(f"{path} is {image.mode} {image.size}, not a one-bit 684 x 444 picture")
    return image.convert("L").tobytes().translate(blackbox.BLACK_TABLE)


def save_mask(mask, path):
    Image.frombytes("L", (CLIENT_WIDTH, CLIENT_HEIGHT), mask.translate(bytes([255, 0, 128] + [0] * 253))).save(path)


class ExactnessRun:
    def __init__(self, session, args):
        self.session = session
        self.args = args
        self.status = None
        self.layout = 0

    def open_dump(self, path):
        keys("ctrl+o")
        wait_for_dialog("Open")
        blackbox.xdotool("type", "--delay", "10", "Z:" + os.path.abspath(path).replace("/", "\\"))
        keys("Return")
        focus_back(self.session, "Open")
        self.layout = 0

    def type_into_box(self, key, title, text):
        keys(key)
        wait_for_dialog(title)
        # The box starts with the focus on OK, the first of its controls; the field comes after
        # Cancel.
        keys("Tab", "Tab")
        blackbox.xdotool("type", "--delay", "10", "--", text)
        keys("Return")
        focus_back(self.session, title)

    def set_view(self, offset, width, layout):
        self.type_into_box("ctrl+w", "Width...", width)
        self.type_into_box("ctrl+g", "Go to...", offset)
        for _ in range(abs(layout - self.layout)):
            keys("ctrl+Down" if layout > self.layout else "ctrl+Up")
        self.layout = layout

    def expect_cli_page(self, what, dump, offset, width, layout):
        name = what.replace(",", "").replace(" ", "-")
        png = os.path.join(self.args.artifacts, f"cli-{name}.png")
        command = [self.args.cli, "page", dump, f"--offset={offset}", f"--width={width}", f"--layout={layout}",
                   "-o", png]
        result = subprocess.run(command, capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            raise Failure(f"{' '.join(command)} ended with {result.returncode}: {result.stderr.strip()}")
        expected = png_mask(png)
        shown = {}

        def painted():
            picture, status = client_area(self.session.shot(), self.session.origin)
            shown["picture"] = picture
            return status != self.status and status.count(0) != len(status) and picture == expected
        try:
            wait_for(f"the window to show {what}", painted, VIEW_TIMEOUT)
        except Failure:
            save_mask(shown["picture"], os.path.join(self.args.artifacts, f"window-{name}.png"))
            differing = sum(a != b for a, b in zip(shown["picture"], expected))
            raise Failure(f"{what}: {differing} pixels of the window differ from {png}") from None
        self.status = client_area(self.session.last_shot, self.session.origin)[1]
        log(f"window and quarrow-cli agree: {what}")


def run(args):
    os.makedirs(args.artifacts, exist_ok=True)
    random_dump = os.path.join(args.artifacts, "exactness-random.bin")
    write_random_dump(random_dump)
    session = blackbox.Session(argparse.Namespace(exe=args.exe, sample=random_dump, artifacts=args.artifacts))
    try:
        session.start()
        check = ExactnessRun(session, args)
        check.open_dump(random_dump)
        session.expect_page(0, 64, "the random dump at offset 0, width 64")
        check.expect_cli_page("the view after Open", random_dump, "0", "64", 0)
        for what, offset, width, layout in RANDOM_VIEWS:
            check.set_view(offset, width, layout)
            check.expect_cli_page(what, random_dump, offset, width, layout)
        check.open_dump(args.sample)
        check.expect_cli_page("the sample after Open", args.sample, "0", "64", 0)
        for what, offset, width, layout in SAMPLE_VIEWS:
            check.set_view(offset, width, layout)
            check.expect_cli_page(what, args.sample, offset, width, layout)
    finally:
        session.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    # A test runner's timeout sends SIGTERM: end the program too, not only this script.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("FAIL: terminated"))
    try:
        blackbox.preflight(args)
        if not os.path.isfile(args.cli):
            raise Failure(f"{args.cli} not found: build the native tree first")
        run(args)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    log("the window and quarrow-cli agree on every view")
    return 0


if __name__ == "__main__":
    sys.exit(main())
