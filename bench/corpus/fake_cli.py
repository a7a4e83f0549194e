#!/usr/bin/python3
"""Stands in for quarrow-cli's widths and find in the scorer's tests: answers from the truth file
beside the dump. FAKE_CLI_MODE=right answers every question right; FAKE_CLI_MODE=wrong errs in
known ways: fonts get a wrong first width, packed regions only wrong widths; find drops tall fonts,
reports small fonts twice, packed pictures in the byte layout, tile sets as fonts, and one region
of background at the end of the dump. FAKE_CLI_LAYOUTS (default: all five) names the layouts it
knows; any other is a wrong command line, exit 2, as the real cli answers."""

import argparse
import json
import os
import sys


def truth_of(dump):
    with open(dump[:-len(".bin")] + ".truth.json") as f:
        return json.load(f)


def best_width(region):
    return region["widths"][-1] if region["layout"] == "packed" and region["kind"] == "image" else region["widths"][0]


def widths(region, wrong):
    right = best_width(region)
    bad = max(region["widths"]) + 1
    if wrong and region["layout"] == "packed":
        return [bad, bad + 1, bad + 2]
    if wrong and region["kind"] == "font":
        return [bad, right]
    return [right]


def report(region, **changes):
    line = {"offset": region["offset"], "length": region["length"], "width": best_width(region),
            "layout": region["layout"], "kind": region["kind"], "score": 0.9}
    line.update(changes)
    return line


def find(truth, wrong):
    lines = []
    for region in truth["regions"]:
        if not wrong:
            lines.append(report(region))
        elif "tall-font" in region["tags"]:
            continue
        elif region["kind"] == "font" and region["layout"] == "byte":
            lines += [report(region), report(region, score=0.5)]
        elif region["layout"] == "packed":
            lines.append(report(region, layout="byte"))
        elif "tileset" in region["tags"]:
            lines.append(report(region, kind="font"))
        else:
            lines.append(report(region))
    if wrong:
        lines.append({"offset": truth["size"] - 4096, "length": 4096, "width": 64, "layout": "byte",
                      "kind": "other", "score": 0.1})
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=("widths", "find"))
    parser.add_argument("file")
    parser.add_argument("--offset", default="0")
    parser.add_argument("--length", type=int, default=4096)
    parser.add_argument("--layout", default="byte")
    parser.add_argument("--top", type=int, default=5)
    parser.add_argument("--json", action="store_true")
    args = parser.parse_args()
    wrong = os.environ.get("FAKE_CLI_MODE") == "wrong"
    truth = truth_of(args.file)
    known = os.environ.get("FAKE_CLI_LAYOUTS", "byte packed byte-msb row row-lsb").split()
    if args.layout not in known:
        print(f"fake_cli: --layout {args.layout} is not known", file=sys.stderr)
        return 2
    if args.command == "widths":
        offset = int(args.offset, 16)
        region = next((r for r in truth["regions"] if r["offset"] == offset and r["layout"] == args.layout), None)
        lines = [{"width": w, "score": 0.9} for w in widths(region, wrong)[:args.top]] if region else []
    else:
        lines = [line for line in find(truth, wrong) if line["layout"] in known]
    for line in lines:
        print(json.dumps(line))
    return 0


if __name__ == "__main__":
    sys.exit(main())
