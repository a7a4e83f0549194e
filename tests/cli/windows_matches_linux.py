#!/usr/bin/env python3
"""Runs the same commands with the Linux and the Windows build of quarrow-cli and compares what
a user gets: every page of a sheet decodes to the same pixels (the PNG bytes may differ, as the
encoders do), index.html is the same file (both runs name the dump alike, so nothing in it has
to differ), and find and widths print the same lines.

Usage: windows_matches_linux.py --linux quarrow-cli --windows "wine quarrow-cli.exe"
                                --corpus-maker make_corpus.py --sample demo.fls --work DIR
"""

import argparse
import os
import shutil
import subprocess
import sys

from PIL import Image


class Failure(Exception):
    pass


def run(command, args, work):
    done = subprocess.run(command + args, cwd=work, capture_output=True)
    if done.returncode != 0:
        raise Failure(f"{' '.join(command + args)}: status {done.returncode}: {done.stderr.decode(errors='replace')}")
    return done.stdout, done.stderr


def same_outputs(linux, windows, args, work):
    linux_out = run(linux, args, work)
    windows_out = run(windows, args, work)
    if linux_out != windows_out:
        raise Failure(f"{' '.join(args)}: the builds print differently:\n{linux_out}\n{windows_out}")


def same_sheets(linux, windows, dump, work):
    folders = {}
    for name, command in (("linux", linux), ("windows", windows)):
        folders[name] = os.path.join(work, f"{dump}-{name}")
        run(command, ["sheet", dump, "-o", folders[name]], work)
    names = sorted(os.listdir(folders["linux"]))
    if names != sorted(os.listdir(folders["windows"])):
        raise Failure(f"{dump}: the sheets hold different files")
    pages = [name for name in names if name.endswith(".png")]
    if len(pages) < 2:
        raise Failure(f"{dump}: a sheet of {len(pages)} pages compares too little")
    for name in names:
        paths = [os.path.join(folders[build], name) for build in ("linux", "windows")]
        if name.endswith(".png"):
            linux_page, windows_page = (Image.open(path) for path in paths)
            if (linux_page.mode, linux_page.size) != (windows_page.mode, windows_page.size) or \
                    linux_page.tobytes() != windows_page.tobytes():
                raise Failure(f"{dump}: {name} differs in pixels")
        else:
            with open(paths[0], "rb") as first, open(paths[1], "rb") as second:
                if first.read() != second.read():
                    raise Failure(f"{dump}: {name} differs")
    return len(pages)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux", required=True)
    parser.add_argument("--windows", required=True, help="the command that starts the Windows build")
    parser.add_argument("--corpus-maker", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--work", required=True)
    options = parser.parse_args()
    linux = [os.path.abspath(options.linux)]
    windows = options.windows.split()
    windows[-1] = os.path.abspath(windows[-1])
    work = os.path.abspath(options.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shutil.copy(options.sample, os.path.join(work, "sample.fls"))
    subprocess.run([sys.executable, options.corpus_maker, os.path.join(work, "corpus"), "--set", "train",
                    "--count", "1", "--size", str(1 << 20)], check=True, stdout=subprocess.DEVNULL)
    shutil.move(os.path.join(work, "corpus", "train", "train-00.bin"), os.path.join(work, "corpus.bin"))
    try:
        pages = same_sheets(linux, windows, "sample.fls", work)
        pages += same_sheets(linux, windows, "corpus.bin", work)
        for args in (["find", "corpus.bin", "--json"], ["find", "corpus.bin"], ["widths", "corpus.bin", "--json"],
                     ["widths", "sample.fls"]):
            same_outputs(linux, windows, args, work)
    except Failure as failure:
        print(f"windows_matches_linux: {failure}", file=sys.stderr)
        return 1
    print(f"windows_matches_linux: {pages} pages, index.html, find and widths alike from both builds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
