#!/usr/bin/env python3
"""Opens a sheet that quarrow-cli wrote in headless Chromium and reports how long it takes to
open, to show the pages after a jump to the middle of the grid and to draw each frame of a
scroll through it. Prints figures only; it judges nothing.

Usage: sheet_open.py --chromium chromium --work DIR SHEET [--runs 5]
"""

import argparse
import os
import shutil
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "cli"))
from sheet_browser import Page  # noqa: E402

SCROLL_FRAMES = 120


def measure(chromium, profile, index):
    shutil.rmtree(profile, ignore_errors=True)
    page = Page(chromium, profile)
    try:
        page.open(index)
        opened = page.js("(() => { const n = performance.getEntriesByType('navigation')[0]; "
                         "return [n.domContentLoadedEventEnd, n.loadEventEnd]; })()")
        shown = page.js("(() => { const start = performance.now(); "
                        "scrollTo(0, document.documentElement.scrollHeight / 2); "
                        "draw(); return Promise.all([...document.querySelectorAll('#pages img')].map(i => i.decode()))"
                        ".then(() => performance.now() - start); })()")
        frames = page.js(f"new Promise(done => {{ const times = []; let last = performance.now(); "
                         f"function frame(now) {{ times.push(now - last); last = now; scrollBy(0, 40); "
                         f"if (times.length < {SCROLL_FRAMES}) requestAnimationFrame(frame); "
                         f"else done(times.slice(1)); }} "
                         f"requestAnimationFrame(frame); }})")
        counts = page.js("[data.pages.count, document.querySelectorAll('#pages figure').length, "
                         "document.documentElement.scrollHeight]")
    finally:
        page.close()
    return opened, shown, frames, counts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("sheet")
    args = parser.parse_args()
    index = "file://" + os.path.join(os.path.abspath(args.sheet), "index.html")
    print(f"index.html: {os.path.getsize(os.path.join(args.sheet, 'index.html')):,} bytes")
    for run in range(args.runs):
        (ready, loaded), shown, frames, (pages, figures, height) = measure(
            args.chromium, os.path.join(os.path.abspath(args.work), "profile"), index)
        print(f"run {run + 1}: DOMContentLoaded {ready:.0f} ms, load {loaded:.0f} ms; middle of the grid shown in "
              f"{shown:.0f} ms; scroll frames median {statistics.median(frames):.1f} ms, slowest {max(frames):.1f} ms; "
              f"{figures} of {pages:,} pages in the document, {height:,} pixels tall")
    return 0


if __name__ == "__main__":
    sys.exit(main())
