#!/usr/bin/python3
"""Draws regions of a dump as the viewer shows them, to a PNG, for looking at truth and misses.

    bench/corpus/show.py build/corpus/train/train-00.bin 29440 3072 96 byte out.png
    bench/corpus/show.py build/corpus/train/train-00.bin --truth 0-5 out.png   # regions 0 to 5 at their widths
"""

import argparse
import json
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import lcd  # noqa: E402

SCALE = 3


def bitmap_image(rows, scale=SCALE):
    height, width = len(rows), len(rows[0]) if rows else 1
    image = Image.new("L", (width, max(1, height)), 255)
    image.putdata([0 if v else 255 for row in rows for v in row])
    return image.resize((width * scale, max(1, height) * scale), Image.NEAREST)


def region_image(data, width, layout):
    """The region as the viewer shows it: columns of up to 440 rows (444 packed), 4 pixels apart."""
    rows = lcd.render(data, width, layout)
    tall = 440 if layout == "byte" else 444
    columns = [bitmap_image(rows[top:top + tall]) for top in range(0, len(rows), tall)]
    return side_by_side(columns, gap=4 * SCALE)


def side_by_side(images, gap=12):
    width = sum(i.width for i in images) + gap * (len(images) - 1)
    sheet = Image.new("L", (width, max(i.height for i in images)), 160)
    x = 0
    for image in images:
        sheet.paste(image, (x, 0))
        x += image.width + gap
    return sheet


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("dump")
    parser.add_argument("place", nargs="*", help="OFFSET LENGTH WIDTH LAYOUT, or nothing with --truth")
    parser.add_argument("--truth", metavar="FIRST-LAST", help="regions of the dump's truth, by index")
    parser.add_argument("out")
    args = parser.parse_args()
    with open(args.dump, "rb") as f:
        dump = f.read()
    if args.truth:
        with open(args.dump[:-len(".bin")] + ".truth.json") as f:
            regions = json.load(f)["regions"]
        first, _, last = args.truth.partition("-")
        chosen = regions[int(first):int(last or first) + 1]
        places = [(r["offset"], r["length"], r["widths"][-1] if r["layout"] == "packed" else r["widths"][0],
                   r["layout"]) for r in chosen]
    elif len(args.place) == 4:
        offset, length, width = (int(v, 0) for v in args.place[:3])
        places = [(offset, length, width, args.place[3])]
    else:
        parser.error("give OFFSET LENGTH WIDTH LAYOUT or --truth FIRST-LAST")
    images = [region_image(dump[o:o + n], w, layout) for o, n, w, layout in places]
    side_by_side(images).save(args.out)


if __name__ == "__main__":
    main()
