#!/usr/bin/env python3
"""Opens a sheet that quarrow-cli wrote in headless Chromium, as a user would.

Checks that the page logs nothing to the console, that it shows every page's
picture in order, that the captions carry the offsets of the pages in order as the
status line writes them, and that a page shown large at 4x is the page's PNG
scaled by 4, pixel for pixel on the screenshot.

Usage: sheet_browser.py --cli quarrow-cli --chromium chromium --work DIR
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys

from PIL import Image

PAGE_WIDTH = 684
PAGE_HEIGHT = 444
DUMP_SIZE = 200_000
WIDTH = 48
LAYOUT = "packed"
LARGE_MARGIN = 16
LARGE_BACKGROUND = (0x44, 0x44, 0x44)
SCALE = 4
# The large view picks the largest whole scale that fits the window: 4 here.
WINDOW = (PAGE_WIDTH * SCALE + 2 * LARGE_MARGIN + 100, PAGE_HEIGHT * SCALE + 2 * LARGE_MARGIN + 200)


class Failure(Exception):
    pass


def page_offsets():
    step = (620 // (WIDTH + 4)) * WIDTH * 55
    return list(range(0, DUMP_SIZE, step))


def chromium(args, work, *options):
    command = [args.chromium, "--headless", f"--user-data-dir={os.path.join(work, 'profile')}",
               "--enable-logging=stderr", "--v=0", "--hide-scrollbars", "--force-device-scale-factor=1",
               "--virtual-time-budget=5000", *options]
    if os.geteuid() == 0:
        command.insert(2, "--no-sandbox")
    result = subprocess.run(command, capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise Failure(f"chromium ended with {result.returncode}: {result.stderr[-2000:]}")
    console = [line for line in result.stderr.splitlines() if "CONSOLE" in line]
    if console:
        raise Failure("the page wrote to the console:\n" + "\n".join(console))
    return result.stdout


def check_pages(dom, sheet):
    pictures = re.findall(r'<figure id="[^"]*"><a href="[^"]*"><img src="([^"]*)"', dom)
    expected = [f"page-{offset:08X}.png" for offset in page_offsets()]
    if pictures != expected:
        raise Failure(f"pictures {pictures[:3]}... ({len(pictures)}), expected {expected[:3]}... ({len(expected)})")
    missing = [name for name in pictures if not os.path.isfile(os.path.join(sheet, name))]
    if missing:
        raise Failure(f"pictures missing from the sheet: {missing}")
    captions = re.findall(r"<figcaption>([^<]*)</figcaption>", dom)
    expected = [f"{offset:06X}h width {WIDTH} {LAYOUT}" for offset in page_offsets()]
    if captions != expected:
        raise Failure(f"captions {captions[:3]}... ({len(captions)}), expected {expected[:3]}... ({len(expected)})")


def check_large_page(shot_path, png_path):
    shot = Image.open(shot_path).convert("RGB")
    page = Image.open(png_path).convert("RGB")
    expected = page.resize((PAGE_WIDTH * SCALE, PAGE_HEIGHT * SCALE), Image.NEAREST)
    # Headless screenshots may show the document's top above the view when it has scrolled to
    # the page: the view starts at its first row of its own colour.
    top = next((y for y in range(shot.height) if shot.getpixel((2, y)) == LARGE_BACKGROUND), None)
    if top is None:
        raise Failure(f"no large view on the screenshot {shot_path}")
    left, top = LARGE_MARGIN, top + LARGE_MARGIN
    box = (left, top, left + PAGE_WIDTH * SCALE, top + PAGE_HEIGHT * SCALE)
    shown = shot.crop(box)
    if shown.tobytes() != expected.tobytes():
        differing = sum(a != b for a, b in zip(shown.getdata(), expected.getdata()))
        raise Failure(f"the page shown large differs from {png_path} scaled by {SCALE} in {differing} pixels "
                      f"(screenshot {shot_path})")


def run(args):
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    dump = os.path.join(work, "dump.bin")
    with open(dump, "wb") as f:
        f.write(random.Random(3).randbytes(DUMP_SIZE))
    sheet = os.path.join(work, "sheet")
    subprocess.run([args.cli, "sheet", dump, "--width", str(WIDTH), "--layout", LAYOUT, "-o", sheet],
                   check=True, timeout=60)
    index = "file://" + os.path.join(sheet, "index.html")

    check_pages(chromium(args, work, "--dump-dom", index), sheet)
    offset = page_offsets()[2]
    shot = os.path.join(work, "large.png")
    chromium(args, work, f"--screenshot={shot}", f"--window-size={WINDOW[0]},{WINDOW[1]}",
             f"{index}#page-{offset:08X}")
    check_large_page(shot, os.path.join(sheet, f"page-{offset:08X}.png"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    try:
        run(args)
    except (Failure, subprocess.SubprocessError) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    print("the sheet shows its captions and exact pages in Chromium")
    return 0


if __name__ == "__main__":
    sys.exit(main())
