#!/usr/bin/python3
"""Makes dumps with real graphics at known offsets, and the truth beside each.

    bench/corpus/make_corpus.py build/corpus                      # train and heldout, 12 dumps each
    bench/corpus/make_corpus.py build/corpus-speed --set train --count 1 --size 67108864

Writes OUT_DIR/<set>/<set>-NN.bin, beside it <set>-NN.truth.json (the truth, in the format of
bench/corpus/README.md) and <set>-NN.map.json (the background segments, for explaining misses).
The sets' sources are disjoint: train and heldout share no font face and no picture.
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
import graphics  # noqa: E402

MIB = 1 << 20
DUMP_MIB = (1, 1, 2, 2, 3, 4, 4, 6, 8)
SEGMENT_BYTES = (512, 256 << 10)
GRAPHICS_SHARE = 0.4
RESOURCE_SHARE = 6  # most graphics lie together in a resource area of a sixth of the dump
GROUP_WEIGHTS = (("picture", 14), ("packed picture", 7), ("small logo", 7), ("blank", 5),
                 ("back-to-back", 7), ("cluster", 6), ("small font", 7), ("tall font", 7),
                 ("packed font", 7), ("tileset", 5))


def header(rng, region):
    """The few bytes a resource table often puts before a graphic: a picture's width and height,
    a font's first glyph, glyph count and cell; or nothing."""
    if region.kind == "font":
        first, count, cell = region.header
        return rng.choice((b"", struct.pack("<BBBB", first, count & 0xFF, *cell)))
    width = region.widths[-1]
    band_bytes, band_rows = (width, 8) if region.layout == "byte" else (3 * width // 2, 12)
    rows = len(region.data) // band_bytes * band_rows
    return rng.choice((b"", struct.pack("<BB", width & 0xFF, rows & 0xFF), struct.pack("<HH", width, rows)))


# Graphics that sit behind a header now and then, and those that sit alone.
HEADED = {"picture": graphics.picture, "small logo": graphics.small_logo, "small font": graphics.small_font,
          "tall font": graphics.tall_font, "packed font": graphics.packed_font}
ALONE = {"packed picture": lambda rng, library: graphics.picture(rng, library, layout="packed"),
         "blank": graphics.blank_picture, "tileset": graphics.tileset}


def group(rng, library, kind):
    """A list of pieces: bytes (not a graphic) and graphics.Region, placed together in this order."""
    if kind in HEADED:
        region = HEADED[kind](rng, library)
        return [header(rng, region), region]
    if kind in ALONE:
        return [ALONE[kind](rng, library)]
    if kind == "back-to-back":
        return graphics.back_to_back(rng, library)
    pieces = []  # a cluster: pictures, each behind its header or a few zero bytes
    for _ in range(rng.randint(3, 6)):
        region = graphics.small_logo(rng, library) if rng.random() < 0.3 else graphics.picture(rng, library)
        pieces += [header(rng, region) or bytes(rng.choice((2, 4, 8))), region]
    return pieces


def make_dump(rng, library, pools, size):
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
        kind, data = background.segment(rng, pools, max(1, wanted))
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
        data, regions, segments = make_dump(rng, library, pools, dump_size)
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
    parser.add_argument("--set", choices=("train", "heldout", "both"), default="both", help="default both")
    parser.add_argument("--count", type=int, default=12, help="dumps per set (default 12)")
    parser.add_argument("--size", type=int, help="bytes per dump (default: 1 to 8 MiB each)")
    parser.add_argument("--seed", type=int, default=1, help="the train set's seed; heldout uses seed + 1")
    args = parser.parse_args()
    if args.count < 1 or (args.size is not None and args.size < 4096):
        parser.error("--count must be at least 1 and --size at least 4096")
    started = time.monotonic()
    pools = background.Pools()
    sets = ("train", "heldout") if args.set == "both" else (args.set,)
    for set_name in sets:
        seed = args.seed + (set_name == "heldout")
        print(composition(set_name, *make_set(args.out_dir, set_name, args.count, args.size, seed, pools)))
    print(f"made in {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    main()
