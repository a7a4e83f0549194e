#!/usr/bin/python3
"""Makes dumps with real graphics at known offsets, and the truth beside each.

    bench/corpus/make_corpus.py build/corpus                      # train and heldout, 12 dumps each
    bench/corpus/make_corpus.py build/corpus --set unseen         # the second held-out set, for the end
    bench/corpus/make_corpus.py build/corpus-speed --set train --count 1 --size 67108864

Writes OUT_DIR/<set>/<set>-NN.bin, beside it <set>-NN.truth.json (the truth, in the format of
bench/corpus/README.md) and <set>-NN.map.json (the background segments, for explaining misses).
The sets' sources are disjoint: train and heldout share no font face and no picture, and unseen
shares no font, picture, binary or sound with either.
"""

import argparse
import collections
import json
import os
import random
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import background  # noqa: E402
import font_tables  # noqa: E402
import graphics  # noqa: E402
import ui_screens  # noqa: E402

MIB = 1 << 20
DUMP_MIB = (1, 1, 2, 2, 3, 4, 4, 6, 8)
SEGMENT_BYTES = (512, 256 << 10)
GRAPHICS_SHARE = 0.4
RESOURCE_SHARE = 6  # most graphics lie together in a resource area of a sixth of the dump
GROUP_WEIGHTS = (("picture", 14), ("packed picture", 7), ("small logo", 7), ("blank", 5),
                 ("back-to-back", 7), ("resource", 6), ("small font", 7), ("tall font", 7),
                 ("packed font", 7), ("tileset", 7), ("small fixed font", 8), ("rom font", 3),
                 ("large glyph table", 8), ("proportional font", 8), ("ui screen", 6), ("photo", 5),
                 ("byte-msb picture", 3), ("byte-msb font", 2), ("row picture", 5), ("row font", 4),
                 ("row-lsb picture", 4), ("row-lsb font", 2))
SEEDS = {"train": 0, "heldout": 1, "unseen": 2}  # added to --seed


def header(rng, region):
    """The few bytes a resource table often puts before a graphic: a picture's width and height,
    a font's first glyph, glyph count and cell; or nothing."""
    if region.kind == "font":
        first, count, cell = region.header
        return rng.choice((b"", struct.pack("<BBBB", first, count & 0xFF, *cell)))
    width = region.widths[-1]
    band_bytes, band_rows = {"packed": (3 * width // 2, 12), "row": (width, 1), "row-lsb": (width, 1)}.get(
        region.layout, (width, 8))
    rows = len(region.data) // band_bytes * band_rows
    return rng.choice((b"", struct.pack("<BB", width & 0xFF, rows & 0xFF), struct.pack("<HH", width, rows)))


# Graphics that sit behind a header now and then, and those that sit alone.
def ui_screen(rng, library):
    bitmap, source = ui_screens.screen(rng, library)
    region = graphics.image_region(bitmap, "byte", source)
    region.tags.append("ui-screen")
    return region


def in_layout(make, layout):
    return lambda rng, library: make(rng, library, layout)


HEADED = {"picture": graphics.picture, "small logo": graphics.small_logo, "small font": graphics.small_font,
          "tall font": graphics.tall_font, "packed font": graphics.packed_font,
          "small fixed font": font_tables.small_fixed_font, "large glyph table": font_tables.large_glyph_table,
          "proportional font": font_tables.proportional_font, "ui screen": ui_screen, "photo": graphics.photo,
          "byte-msb font": in_layout(font_tables.ordered_font, "byte-msb"),
          "row font": in_layout(font_tables.ordered_font, "row"),
          "row-lsb font": in_layout(font_tables.ordered_font, "row-lsb")}
ALONE = {"packed picture": lambda rng, library: graphics.picture(rng, library, layout="packed"),
         "blank": graphics.blank_picture, "tileset": graphics.tileset, "rom font": font_tables.rom_font,
         "byte-msb picture": lambda rng, library: graphics.picture(rng, library, layout="byte-msb"),
         "row picture": lambda rng, library: graphics.picture(rng, library, layout="row"),
         "row-lsb picture": lambda rng, library: graphics.picture(rng, library, layout="row-lsb")}
# What a resource area holds: graphics of different widths, each behind a header or a few bytes.
RESOURCE_ITEMS = (graphics.picture, graphics.picture, graphics.small_logo, ui_screen, graphics.small_font)


def group(rng, library, kind):
    """A list of pieces: bytes (not a graphic) and graphics.Region, placed together in this order."""
    if kind in HEADED:
        region = HEADED[kind](rng, library)
        return [header(rng, region), region]
    if kind in ALONE:
        return [ALONE[kind](rng, library)]
    if kind == "back-to-back":
        return graphics.back_to_back(rng, library)
    pieces = []  # a resource area
    for _ in range(rng.randint(3, 7)):
        region = rng.choice(RESOURCE_ITEMS)(rng, library)
        region.tags.append("resource")
        pieces += [header(rng, region) or bytes(rng.choice((2, 4, 8))), region]
    return pieces


def make_dump(rng, library, pools, size, set_name):
    """The dump's bytes, its true regions and its background segments."""
    kinds, weights = zip(*GROUP_WEIGHTS)
    groups = []
    budget = int(size * GRAPHICS_SHARE)
    for _ in range(8 + 3 * max(1, size // MIB)):
        pieces = group(rng, library, rng.choices(kinds, weights)[0])
        length = sum(len(p) if isinstance(p, bytes) else len(p.data) for p in pieces)
        if length + 256 <= budget:
            groups.append(pieces)
            budget -= length + 256
    resources = rng.randrange(0, size - size // RESOURCE_SHARE)
    targets = sorted(rng.randrange(resources, resources + size // RESOURCE_SHARE) if rng.random() < 0.6
                     else rng.randrange(0, size) for _ in groups)
    out = bytearray()
    regions, segments = [], []

    def put(kind, data):
        if data:
            segments.append({"offset": len(out), "length": len(data), "kind": kind})
            out.extend(data)

    while len(out) < size:
        if groups and targets[0] <= len(out):
            pieces = groups.pop(0)
            targets.pop(0)
            align = rng.choice((1, 1, 4, 16, 256))
            length = sum(len(p) if isinstance(p, bytes) else len(p.data) for p in pieces)
            if len(out) + align + length > size:
                continue
            put("alignment", bytes([rng.choice((0, 0xFF))]) * (-len(out) % align))
            for piece in pieces:
                if isinstance(piece, bytes):
                    put("header", piece)
                else:
                    regions.append((len(out), piece))
                    out.extend(piece.data)
            continue
        limit = (targets[0] if groups else size) - len(out)
        wanted = min(limit, int(rng.uniform(0.3, 1) * 10 ** rng.uniform(2.7, 5.4)))
        kind, data = background.segment(rng, pools, max(1, wanted), set_name)
        put(kind, data[:max(1, min(limit, len(data)))])
    return bytes(out[:size]), regions, segments


def truth_json(name, size, set_name, regions):
    lines = [json.dumps({"offset": offset, "length": len(r.data), "kind": r.kind, "layout": r.layout,
                         "widths": sorted(r.widths), "tags": sorted(set(r.tags)), "source": r.source})
             for offset, r in regions]
    head = json.dumps({"dump": name, "size": size, "set": set_name})[:-1]
    return head + ',\n "regions": [\n  ' + ",\n  ".join(lines) + "\n ]}\n"


def make_set(out_dir, set_name, count, size, seed, pools):
    folder = os.path.join(out_dir, set_name)
    os.makedirs(folder, exist_ok=True)
    for entry in os.listdir(folder):
        if entry.endswith((".bin", ".truth.json", ".map.json")):
            os.remove(os.path.join(folder, entry))
    library = graphics.Library(set_name)
    sizes, counts = [], collections.Counter()
    for index in range(count):
        rng = random.Random(f"{set_name}:{seed}:{index}")
        dump_size = size or rng.choice(DUMP_MIB) * MIB
        data, regions, segments = make_dump(rng, library, pools, dump_size, set_name)
        name = f"{set_name}-{index:02d}"
        with open(os.path.join(folder, name + ".bin"), "wb") as f:
            f.write(data)
        with open(os.path.join(folder, name + ".truth.json"), "w") as f:
            f.write(truth_json(name + ".bin", len(data), set_name, regions))
        with open(os.path.join(folder, name + ".map.json"), "w") as f:
            json.dump({"dump": name + ".bin", "segments": segments}, f)
        sizes.append(len(data))
        for _, region in regions:
            counts[f"{region.kind}/{region.layout}"] += 1
            counts.update(f"tag {tag}" for tag in set(region.tags))
    return sizes, counts


def composition(set_name, sizes, counts):
    """One paragraph on what a set holds."""
    kinds = ", ".join(f"{k} {n}" for k, n in sorted(counts.items()) if not k.startswith("tag "))
    tags = ", ".join(f"{k[4:]} {n}" for k, n in sorted(counts.items()) if k.startswith("tag "))
    regions = sum(n for k, n in counts.items() if not k.startswith("tag "))
    mib = " ".join(f"{s / MIB:g}" for s in sizes)
    return (f"{set_name}: {len(sizes)} dumps, {sum(sizes) / MIB:.1f} MiB (MiB each: {mib}); {regions} regions: "
            f"{kinds}; tags: {tags}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out_dir", metavar="OUT_DIR")
    parser.add_argument("--set", choices=("train", "heldout", "unseen", "both", "all"), default="both",
                        help="both: train and heldout (the default); all: the three")
    parser.add_argument("--count", type=int, default=12, help="dumps per set (default 12)")
    parser.add_argument("--size", type=int, help="bytes per dump (default: 1 to 8 MiB each)")
    parser.add_argument("--seed", type=int, default=1, help="the train set's seed; heldout uses seed + 1, unseen seed + 2")
    args = parser.parse_args()
    if args.count < 1 or (args.size is not None and args.size < 4096):
        parser.error("--count must be at least 1 and --size at least 4096")
    started = time.monotonic()
    sets = {"both": ("train", "heldout"), "all": ("train", "heldout", "unseen")}.get(args.set, (args.set,))
    pools = background.Pools(sets)
    for set_name in sets:
        seed = args.seed + SEEDS[set_name]
        print(composition(set_name, *make_set(args.out_dir, set_name, args.count, args.size, seed, pools)))
    print(f"made in {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    main()
