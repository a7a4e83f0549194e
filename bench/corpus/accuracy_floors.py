#!/usr/bin/python3
"""Fails when quarrow-cli's widths and find score below fixed floors on a small seeded corpus.

    bench/corpus/accuracy_floors.py --cli build/native/cli/quarrow-cli --work build/floors

Makes 12 dumps of 1 MiB per set (train and heldout, seed 11, a seed no tuning uses), 150 to 180
regions each, scores both and compares each set's figures over all its regions with the floors
below, 5 to 8 regions under today's scores (other seeds of the same sets spread by about as
much): a change that breaks finding fails, one that moves a few regions does not.
Exits 0 when every figure reaches its floor, 1 otherwise, 2 when the corpus could not be made or
scored. docs/analysis.md says how to move the floors when the finder or the corpus changes."""

import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import score  # noqa: E402

SEED = 11
COUNT = 12
SIZE = 1 << 20
FLOORS = {
    "train": {"widths_top1": 0.86, "find_recall": 0.73, "find_precision": 0.92, "kind_accuracy": 0.95},
    "heldout": {"widths_top1": 0.87, "find_recall": 0.73, "find_precision": 0.90, "kind_accuracy": 0.96},
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True, help="the quarrow-cli to score")
    parser.add_argument("--work", required=True, help="a folder for the corpus, made anew")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    made = subprocess.run([sys.executable, os.path.join(HERE, "make_corpus.py"), args.work, "--count", str(COUNT),
                           "--size", str(SIZE), "--seed", str(SEED)], capture_output=True, text=True)
    if made.returncode != 0:
        print(f"accuracy floors: the corpus was not made: {made.stderr.strip()}", file=sys.stderr)
        return 2
    below = []
    for set_name, floors in FLOORS.items():
        try:
            result = score.score(os.path.join(args.work, set_name), args.cli)
        except (score.CliError, OSError) as error:
            print(f"accuracy floors: {error}", file=sys.stderr)
            return 2
        figures = result["groups"]["all"]
        for name, floor in floors.items():
            value = figures[name]
            verdict = "ok" if value is not None and value >= floor else "BELOW"
            print(f"{set_name:<8} {name:<15} {value if value is not None else '-':>7}  floor {floor:.2f}  {verdict}")
            if verdict != "ok":
                below.append(f"{set_name} {name}")
    if below:
        print(f"accuracy floors: below the floor: {', '.join(below)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
