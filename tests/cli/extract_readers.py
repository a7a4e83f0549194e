#!/usr/bin/env python3
"""Reads what quarrow-cli extract and put write with programs nobody here wrote.

PIL reads the PNG, PBM and XBM pictures of every layout (netpbm's xbmtopbm the XBM too), which
must hold the pixels of a plain model of the layouts and, in the viewer's layouts, those that
`page` draws; bdftopcf accepts the BDF fonts and pbmtext renders with them the glyphs that `page`
draws; psfgettable reads the PSF font's codes, and its glyphs are those that `page` draws; gcc
compiles the C arrays, which print the dump's bytes; objcopy reads the Intel HEX back to the
changed bytes; a short IPS applier gives the same copy; a gray picture that PIL writes is
refused, or read at 50 % with --threshold; and extract --found writes what find reports, every
file listed in regions.json and read by bdftopcf or PIL.

Usage: extract_readers.py --cli quarrow-cli --sample demo.fls --work DIR
"""

import argparse
import json
import os
import random
import shutil
import struct
import subprocess
import sys

from PIL import Image

PAGE_WIDTH = 684
PAGE_HEIGHT = 444
IPS_END_OFFSET = 0x454F46


class Failure(Exception):
    pass


def run(*command, expect=0):
    result = subprocess.run([str(c) for c in command], capture_output=True)
    if result.returncode != expect:
        raise Failure(f"{' '.join(map(str, command))} ended with {result.returncode}, not {expect}: "
                      f"{result.stderr.decode(errors='replace')}")
    return result


def ink(path):
    """The picture's pixels, True where black (the foreground, for an XBM)."""
    picture = Image.open(path)
    if picture.format == "XBM":
        return [[picture.getpixel((x, y)) != 0 for x in range(picture.width)] for y in range(picture.height)]
    picture = picture.convert("L")
    return [[picture.getpixel((x, y)) < 128 for x in range(picture.width)] for y in range(picture.height)]


def model(dump, offset, length, width, layout):
    """The region drawn upright, its last row whole: one byte a cell, eight pixels down or across."""
    down = layout in ("byte", "byte-msb")
    low_first = layout in ("byte", "row-lsb")
    row_bytes = width
    rows = -(-length // row_bytes)
    picture = [[False] * (width if down else 8 * width) for _ in range(rows * (8 if down else 1))]
    for i in range(min(rows * row_bytes, len(dump) - offset)):
        row, cell = divmod(i, row_bytes)
        for k in range(8):
            bit = k if low_first else 7 - k
            if dump[offset + i] >> bit & 1:
                if down:
                    picture[row * 8 + k][cell] = True
                else:
                    picture[row][cell * 8 + k] = True
    return picture


def page(args, work, offset, width, layout):
    path = os.path.join(work, "page.png")
    run(args.cli, "page", args.dump, "--offset", f"{offset:X}", "--width", width, "--layout", layout, "-o", path)
    return ink(path)


def check_pictures(args, work, dump):
    regions = [(0x155, 1000, 37, "byte"), (0x301, 999, 21, "packed"), (0x40, 300, 25, "byte-msb"),
               (0x77, 121, 4, "row"), (0x91, 200, 3, "row-lsb")]
    for offset, length, width, layout in regions:
        pictures = {}
        for extension in ("png", "pbm", "xbm"):
            path = os.path.join(work, f"region.{extension}")
            run(args.cli, "extract", args.dump, "--offset", f"{offset:X}", "--length", length, "--width", width,
                "--layout", layout, "-o", path)
            pictures[extension] = ink(path)
        xbm = os.path.join(work, "region.xbm")
        with open(os.path.join(work, "xbm.pbm"), "wb") as out:
            subprocess.run(["xbmtopbm", xbm], stdout=out, check=True)
        if pictures["pbm"] != pictures["png"] or pictures["xbm"] != pictures["png"] or \
                ink(os.path.join(work, "xbm.pbm")) != pictures["png"]:
            raise Failure(f"{layout}: the PNG, PBM and XBM pictures differ")
        picture = pictures["png"]
        if layout == "packed":
            # The page shows the region's rows at the top left, and the bytes after it below them.
            shown = page(args, work, offset, width, layout)
            rows = -(-length // (3 * -(-width // 2)))
            expected = [line[:len(picture[0])] for line in shown[:12 * rows]]
            if picture[:12 * (rows - 1)] != expected[:12 * (rows - 1)]:
                raise Failure("packed: the picture is not what page draws")
        else:
            expected = model(dump, offset, length, width, layout)
            if picture != expected:
                raise Failure(f"{layout}: the picture's pixels are not the region's bits")
            if layout == "byte":
                shown = page(args, work, offset, width, layout)
                if picture[:8 * (length // width)] != [line[:width] for line in shown[:8 * (length // width)]]:
                    raise Failure("byte: the picture is not what page draws")


def check_fonts(args, work, dump, font_offset):
    # 60 glyphs of 8 x 8, 16 a row as find reports them; then as 8 x 16 glyphs stacked at width 8.
    for glyph, width, count in (("8x8", 128, 60), ("8x16", 8, 30)):
        height = int(glyph.split("x")[1])
        bdf = os.path.join(work, "font.bdf")
        run(args.cli, "extract", args.dump, "--offset", f"{font_offset:X}", "--length", 8 * height // 8 * count,
            "--width", width, "--glyph", glyph, "--first-code", 65, "-o", bdf)
        run("bdftopcf", "-o", os.path.join(work, "font.pcf"), bdf)
        text = "".join(chr(65 + i) for i in range(16))
        line = os.path.join(work, "line.pbm")
        with open(line, "wb") as out:
            subprocess.run(["pbmtext", "-font", bdf, "-nomargins", text], stdout=out, check=True,
                           capture_output=False, stderr=subprocess.DEVNULL)
        rendered = ink(line)
        shown = page(args, work, font_offset, width, "byte")
        for i in range(16):
            if height == 8:
                expected = [row[8 * i:8 * i + 8] for row in shown[:8]]
            else:
                expected = [row[:8] for row in shown[16 * i:16 * i + 16]]
            got = [row[8 * i:8 * i + 8] for row in rendered[:height]]
            if got != expected or len(rendered) != height:
                raise Failure(f"{glyph}: pbmtext draws {text[i]} otherwise than page")

    psf = os.path.join(work, "font.psf")
    run(args.cli, "extract", args.dump, "--offset", f"{font_offset:X}", "--length", 480, "--width", 128,
        "--first-code", 65, "-o", psf)
    with open(psf, "rb") as f:
        font = f.read()
    magic, version, header, flags, length, charsize, height, width = struct.unpack("<4s7I", font[:32])
    if (magic, header, length, charsize, height, width) != (b"\x72\xb5\x4a\x86", 32, 60, 8, 8, 8):
        raise Failure("the PSF header does not describe 60 glyphs of 8 x 8")
    shown = page(args, work, font_offset, 128, "byte")
    for i in range(16):
        rows = font[32 + 8 * i:32 + 8 * i + 8]
        if [[bool(rows[y] & 0x80 >> x) for x in range(8)] for y in range(8)] != \
                [row[8 * i:8 * i + 8] for row in shown[:8]]:
            raise Failure(f"the PSF glyph {i} is not what page draws")
    table = run("psfgettable", psf).stdout.decode()
    codes = [line.split()[1].upper() for line in table.splitlines() if line.startswith("0x")]
    if codes != [f"U+{65 + i:04X}" for i in range(60)]:
        raise Failure(f"psfgettable reads other codes: {codes[:4]} ...")


def check_c(args, work, dump):
    offset, length = 0x20, 640
    for extension in ("c", "h"):
        source = os.path.join(work, f"logo.{extension}")
        run(args.cli, "extract", args.dump, "--offset", "20", "--length", length, "--width", 64, "--art", "-o", source)
        main = os.path.join(work, "main.c")
        with open(main, "w") as out:
            if extension == "h":
                out.write('#include "logo.h"\n')
            else:
                out.write(f"extern const unsigned char logo[{length}];\n")
            out.write("#include <stdio.h>\nint main(void) { fwrite(logo, 1, sizeof logo, stdout); return 0; }\n")
        program = os.path.join(work, "print")
        sources = [main] if extension == "h" else [main, source]
        run("gcc", "-std=c99", "-Wall", "-Werror", "-I", work, "-o", program, *sources)
        if run(program).stdout != dump[offset:offset + length]:
            raise Failure(f".{extension}: the array does not hold the region's bytes")


def apply_ips(original, patch):
    copy = bytearray(original)
    if patch[:5] != b"PATCH" or patch[-3:] != b"EOF":
        raise Failure("the IPS patch has no PATCH header or EOF end")
    at = 5
    while patch[at:at + 3] != b"EOF" or at + 3 != len(patch):
        offset = int.from_bytes(patch[at:at + 3], "big")
        size = int.from_bytes(patch[at + 3:at + 5], "big")
        if offset == IPS_END_OFFSET:
            raise Failure("the IPS patch has a record at 0x454F46")
        if size == 0:
            raise Failure("the IPS patch has a run-length record")
        copy[offset:offset + size] = patch[at + 5:at + 5 + size]
        at += 5 + size
    return bytes(copy)


def check_put(args, work):
    # A dump long enough to reach the offset of IPS's end marker.
    rng = random.Random(16)
    original = bytes(rng.getrandbits(8) for _ in range(64 * 1024)) * 72 + bytes(256)
    dump = os.path.join(work, "long.bin")
    with open(dump, "wb") as out:
        out.write(original)
    # A picture of 20 x 8 pixels at the marker's offset, every pixel flipped; and one across 64 KiB.
    for offset, base in ((IPS_END_OFFSET, "0"), (0xFFF8, "0x8000000")):
        picture = os.path.join(work, "region.png")
        run(args.cli, "extract", dump, "--offset", f"{offset:X}", "--length", 20, "--width", 20, "-o", picture)
        flipped = Image.open(picture).convert("L").point(lambda p: 255 - p).convert("1")
        flipped.save(picture)
        new, patch, hexfile = (os.path.join(work, name) for name in ("new.bin", "change.ips", "change.hex"))
        ranges = [json.loads(line) for line in
                  run(args.cli, "put", dump, "--offset", f"{offset:X}", "--width", 20, "--from", picture, "-o", new,
                      "--ips", patch, "--ihex", hexfile, "--base", base, "--json").stdout.splitlines()]
        with open(new, "rb") as f:
            copy = f.read()
        if ranges != [{"offset": offset, "length": 20}]:
            raise Failure(f"put reports {ranges}")
        if any(copy[i] == original[i] for i in range(offset, offset + 20)) or \
                copy[:offset] != original[:offset] or copy[offset + 20:] != original[offset + 20:]:
            raise Failure("put did not change exactly the picture's bytes")
        with open(patch, "rb") as f:
            if apply_ips(original, f.read()) != copy:
                raise Failure("the IPS patch does not give the copy")
        binary = os.path.join(work, "change.bin")
        run("objcopy", "-I", "ihex", "-O", "binary", hexfile, binary)
        with open(binary, "rb") as f:
            if f.read() != copy[offset:offset + 20]:
                raise Failure("objcopy reads other bytes from the Intel HEX")
        address = run("objdump", "-h", hexfile).stdout.decode()
        if f"{int(base, 16) + offset:08x}" not in address:
            raise Failure(f"the Intel HEX is not at {base} + {offset:X}:\n{address}")


def check_found(args, work):
    folder = os.path.join(work, "found")
    run(args.cli, "extract", args.dump, "--found", "-o", folder)
    found = [json.loads(line) for line in run(args.cli, "find", args.dump, "--json").stdout.splitlines()]
    with open(os.path.join(folder, "regions.json")) as f:
        listed = json.load(f)
    if [{k: v for k, v in entry.items() if k not in ("files", "glyph", "glyphs_from")} for entry in listed] != found:
        raise Failure("regions.json is not what find reports")
    names = sorted(name for entry in listed for name in entry["files"])
    if sorted(os.listdir(folder)) != sorted(names + ["regions.json"]):
        raise Failure(f"the folder holds {sorted(os.listdir(folder))}, not the files regions.json lists")
    for entry in listed:
        for name in entry["files"]:
            path = os.path.join(folder, name)
            if name.endswith(".bdf"):
                run("bdftopcf", "-o", os.path.join(work, "found.pcf"), path)
            elif Image.open(path).format != "PNG":
                raise Failure(f"{name} is no PNG")
        if entry["kind"] == "font" and not entry["files"][0].endswith(".bdf"):
            raise Failure(f"the font at {entry['offset']} is written as {entry['files']}")


def check_threshold(args, work):
    # A gray ramp across 16 columns: the left half darker than 50 %.
    gray = Image.new("L", (16, 8))
    for x in range(16):
        for y in range(8):
            gray.putpixel((x, y), 17 * x)
    picture, new = os.path.join(work, "gray.png"), os.path.join(work, "gray.bin")
    gray.save(picture)
    put = [args.cli, "put", args.dump, "--width", 16, "--from", picture, "-o", new]
    refused = run(*put, expect=1)
    if not refused.stderr.decode().startswith(f"quarrow-cli: {picture} is not one-bit") or os.path.exists(new):
        raise Failure(f"a gray picture is not refused as it should be: {refused.stderr.decode()}")
    run(*put, "--threshold")
    with open(new, "rb") as f:
        if f.read(16) != bytes([0xFF] * 8 + [0] * 8):
            raise Failure("--threshold does not set the pixels darker than 50 %")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    args.dump = os.path.abspath(args.sample)
    with open(args.dump, "rb") as f:
        dump = f.read()
    try:
        check_pictures(args, args.work, dump)
        # The sample's 8 x 8 glyphs, from A on, 16 a row.
        check_fonts(args, args.work, dump, 0xE00)
        check_c(args, args.work, dump)
        check_put(args, args.work)
        check_threshold(args, args.work)
        check_found(args, args.work)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    shutil.rmtree(args.work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
