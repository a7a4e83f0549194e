#!/usr/bin/env python3
"""Runs the same commands with the Linux and the Windows build of quarrow-cli and compares what
a user gets: every page of a sheet and every picture extract writes decode to the same pixels
(the PNG bytes may differ, as the encoders do), index.html and extract's other files are the
same files (both runs name the dump alike, so nothing in them has to differ), find and widths
print the same lines, and put of one picture writes the same dump.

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


def same_folders(linux, windows, args, name, work, least_pictures):
    """Runs a command that writes a folder (args, then -o FOLDER) with both builds; returns how
    many pictures the folders hold."""
    folders = {}
    for build, command in (("linux", linux), ("windows", windows)):
        folders[build] = os.path.join(work, f"{name}-{build}")
        run(command, args + ["-o", folders[build]], work)
    names = sorted(os.listdir(folders["linux"]))
    if names != sorted(os.listdir(folders["windows"])):
        raise Failure(f"{name}: the folders hold different files")
    pictures = [file for file in names if file.endswith(".png")]
    if len(pictures) < least_pictures:
        raise Failure(f"{name}: {len(pictures)} pictures compare too little")
    for file in names:
        paths = [os.path.join(folders[build], file) for build in ("linux", "windows")]
        if file.endswith(".png"):
            linux_picture, windows_picture = (Image.open(path) for path in paths)
            if (linux_picture.mode, linux_picture.size) != (windows_picture.mode, windows_picture.size) or \
                    linux_picture.tobytes() != windows_picture.tobytes():
                raise Failure(f"{name}: {file} differs in pixels")
        else:
            with open(paths[0], "rb") as first, open(paths[1], "rb") as second:
                if first.read() != second.read():
                    raise Failure(f"{name}: {file} differs")
    return len(pictures)


def same_files(linux, windows, args, name, work):
    """Runs a command that writes one file (args, then -o FILE) with both builds."""
    contents = []
    for build, command in (("linux", linux), ("windows", windows)):
        path = os.path.join(work, f"{build}-{name}")
        run(command, args + ["-o", path], work)
        with open(path, "rb") as written:
            contents.append(written.read())
    if contents[0] != contents[1]:
        raise Failure(f"{name}: the builds write different files")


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
        pages = same_folders(linux, windows, ["sheet", "sample.fls"], "sample-sheet", work, 2)
        pages += same_folders(linux, windows, ["sheet", "corpus.bin"], "corpus-sheet", work, 2)
        for args in (["find", "corpus.bin", "--json"], ["find", "corpus.bin"], ["widths", "corpus.bin", "--json"],
                     ["widths", "sample.fls"]):
            same_outputs(linux, windows, args, work)
        pictures = same_folders(linux, windows, ["extract", "corpus.bin", "--found"], "corpus-regions", work, 2)
        # put reads a picture that the Linux build wrote: each build's PNG decoder gives the same dump.
        run(linux, ["extract", "sample.fls", "--offset", "20", "--length", "640", "--width", "64", "-o",
                    "letters.png"], work)
        same_files(linux, windows, ["put", "sample.fls", "--offset", "20", "--width", "64", "--from", "letters.png"],
                   "put.fls", work)
    except Failure as failure:
        print(f"windows_matches_linux: {failure}", file=sys.stderr)
        return 1
    print(f"windows_matches_linux: {pages} pages and index.html, find, widths, {pictures} extracted pictures "
          "with their other files, and put alike from both builds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
