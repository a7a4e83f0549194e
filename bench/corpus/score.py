#!/usr/bin/python3
"""Scores quarrow-cli's widths and find against the truth of a corpus set.

    bench/corpus/score.py --corpus build/corpus/train --cli build/native/cli/quarrow-cli
    bench/corpus/score.py --corpus build/corpus/heldout --cli build/native/cli/quarrow-cli --json

Prints a table of the figures over the whole set and per tag, then every miss; with --json one
summary object instead. Exits 1 when the cli failed or printed what is not its format.
"""

import argparse
import concurrent.futures
import glob
import json
import os
import resource
import subprocess
import sys
import time

WIDTHS_LENGTH = 4096
TOP = 3
MIB = 1 << 20
WIDTHS_WORKERS = 4


class CliError(Exception):
    pass


def run_cli(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        message = done.stderr.strip().splitlines()
        raise CliError(f"{' '.join(command[1:3])}: exit {done.returncode}: {message[-1] if message else ''}")
    try:
        return [json.loads(line) for line in done.stdout.splitlines() if line.strip()]
    except json.JSONDecodeError as error:
        raise CliError(f"{' '.join(command[1:3])}: not one JSON object a line: {error}") from None


def known_layouts(cli, dump, layouts):
    """The layouts the cli accepts: one that it rejects as a wrong command line (exit 2) scores
    nothing, so that a cli without a layout can still be measured on the others."""
    known = set()
    for layout in sorted(layouts):
        done = subprocess.run([cli, "widths", dump, "--offset", "0", "--length", "64", "--layout", layout, "--json"],
                              capture_output=True, text=True)
        if done.returncode == 0:
            known.add(layout)
        elif done.returncode != 2:
            raise CliError(f"widths --layout {layout}: exit {done.returncode}")
    return known


def suggested_widths(cli, dump, region, known):
    if region["layout"] not in known:
        return []
    lines = run_cli([cli, "widths", dump, "--offset", f"{region['offset']:X}",
                     "--length", str(min(region["length"], WIDTHS_LENGTH)),
                     "--layout", region["layout"], "--top", str(TOP), "--json"])
    return [int(line["width"]) for line in lines]


def found_regions(cli, dump):
    started = time.perf_counter()
    lines = run_cli([cli, "find", dump, "--json"])
    seconds = time.perf_counter() - started
    for line in lines:
        for key in ("offset", "length", "width", "layout", "kind"):
            if key not in line:
                raise CliError(f"find {dump}: a region without {key}")
    return lines, seconds


def overlap(a, b):
    start = max(a["offset"], b["offset"])
    end = min(a["offset"] + a["length"], b["offset"] + b["length"])
    return max(0, end - start)


def covered_before(region, earlier):
    """Bytes of `region` that the regions in `earlier` (merged intervals, sorted) already cover."""
    return sum(overlap(region, {"offset": s, "length": e - s}) for s, e in earlier)


def add_interval(intervals, region):
    start, end = region["offset"], region["offset"] + region["length"]
    merged = []
    for s, e in intervals:
        if e < start or s > end:
            merged.append((s, e))
        else:
            start, end = min(s, start), max(e, end)
    merged.append((start, end))
    return sorted(merged)


def judge_reports(truth, reports):
    """Each reported region's verdict, in output order: the true region it lies at least half
    inside (an index), or why it is imprecise."""
    verdicts, seen = [], []
    for report in reports:
        if 2 * covered_before(report, seen) > report["length"]:
            verdicts.append("repeats bytes reported before")
        else:
            inside = [i for i, t in enumerate(truth) if 2 * overlap(report, t) >= report["length"]]
            verdicts.append(inside[0] if inside else "not inside a true region")
        seen = add_interval(seen, report)
    return verdicts


def match(region, reports):
    """The reported region that finds this true region (largest overlap), or None."""
    best = None
    for report in reports:
        shared = overlap(report, region)
        if (2 * shared >= region["length"] and report["layout"] == region["layout"]
                and report["width"] in region["widths"] and (best is None or shared > best[0])):
            best = (shared, report)
    return best[1] if best else None


def brief(report):
    return {k: report[k] for k in ("offset", "length", "width", "layout", "kind") if k in report}


def expected(region):
    return {"offset": region["offset"], "length": region["length"], "kind": region["kind"],
            "layout": region["layout"], "widths": region["widths"], "tags": region["tags"],
            "source": region["source"]}


def background_segments(truth_path):
    """The dump's background segments from its map, when there is one."""
    map_path = truth_path[:-len(".truth.json")] + ".map.json"
    if not os.path.exists(map_path):
        return []
    with open(map_path) as f:
        return json.load(f)["segments"]


def segment_kinds(segments, report):
    """What background lies under a reported region, most bytes first."""
    kinds = {}
    for segment in segments:
        shared = overlap(segment, report)
        if shared:
            kinds[segment["kind"]] = kinds.get(segment["kind"], 0) + shared
    return sorted(kinds, key=kinds.get, reverse=True)


class Tally:
    def __init__(self):
        self.regions = self.top1 = self.top3 = self.found = self.kind_right = 0
        self.reports = self.precise = 0

    def ratio(self, part, whole):
        return round(part / whole, 4) if whole else None

    def summary(self):
        return {"regions": self.regions, "widths_top1": self.ratio(self.top1, self.regions),
                "widths_top3": self.ratio(self.top3, self.regions),
                "find_recall": self.ratio(self.found, self.regions),
                "find_precision": self.ratio(self.precise, self.reports),
                "kind_accuracy": self.ratio(self.kind_right, self.found), "reported": self.reports}


def groups_of(region):
    return ["all"] + (region["tags"] or ["untagged"])


def score_dump(cli, truth_path, tallies, misses, known):
    with open(truth_path) as f:
        truth = json.load(f)
    folder = os.path.dirname(truth_path)
    dump = os.path.join(folder, truth["dump"])
    regions = truth["regions"]
    layouts = {r["layout"] for r in regions} - known["asked"]
    known["asked"] |= layouts
    known["known"] |= known_layouts(cli, dump, layouts)
    with concurrent.futures.ThreadPoolExecutor(WIDTHS_WORKERS) as pool:
        suggestions = list(pool.map(lambda r: suggested_widths(cli, dump, r, known["known"]), regions))
    reports, seconds = found_regions(cli, dump)
    verdicts = judge_reports(regions, reports)
    for region, widths in zip(regions, suggestions):
        top1 = bool(widths) and widths[0] in region["widths"]
        top3 = any(w in region["widths"] for w in widths[:TOP])
        report = match(region, reports)
        kind_right = report is not None and report["kind"] == region["kind"]
        for name in groups_of(region):
            tally = tallies.setdefault(name, Tally())
            tally.regions += 1
            tally.top1 += top1
            tally.top3 += top3
            tally.found += report is not None
            tally.kind_right += kind_right
        where = {"dump": truth["dump"], "expected": expected(region)}
        if not top1:
            misses.append(dict(where, miss="widths" if not top3 else "widths top-1", reported=widths))
        if report is None:
            near = [brief(r) for r in reports if overlap(r, region)]
            misses.append(dict(where, miss="find", reported=near))
        elif not kind_right:
            misses.append(dict(where, miss="kind", reported=[brief(report)]))
    segments = background_segments(truth_path)
    for report, verdict in zip(reports, verdicts):
        touched = {name for t in regions if overlap(report, t) for name in groups_of(t)} | {"all"}
        for name in touched:
            tally = tallies.setdefault(name, Tally())
            tally.reports += 1
            tally.precise += isinstance(verdict, int)
        if not isinstance(verdict, int):
            misses.append({"dump": truth["dump"], "miss": "imprecise", "why": verdict, "reported": [brief(report)],
                           "expected": [expected(t) for t in regions if overlap(report, t)],
                           "background": segment_kinds(segments, report)})
    return truth["size"], seconds


def score(corpus, cli):
    paths = sorted(glob.glob(os.path.join(corpus, "*.truth.json")))
    if not paths:
        raise CliError(f"{corpus}: no *.truth.json files")
    tallies, misses = {"all": Tally()}, []
    known = {"asked": set(), "known": set()}
    total_bytes = total_seconds = largest = 0
    for path in paths:
        size, seconds = score_dump(cli, path, tallies, misses, known)
        largest = max(largest, size)
        total_bytes += size
        total_seconds += seconds
    order = ["all"] + sorted(n for n in tallies if n != "all")
    peak_rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
    return {"corpus": corpus, "dumps": len(paths), "mib": round(total_bytes / MIB, 2),
            "largest_dump_mib": round(largest / MIB, 2), "cli_peak_rss_mib": round(peak_rss / MIB, 1),
            "find_seconds_per_mib": round(total_seconds / (total_bytes / MIB), 5),
            "find_mib_per_second": round(total_bytes / MIB / total_seconds, 2) if total_seconds else None,
            "layouts_unknown_to_cli": sorted(known["asked"] - known["known"]),
            "groups": {name: tallies[name].summary() for name in order}, "misses": misses}


def cell(value):
    return "-" if value is None else f"{value:.3f}"


def print_table(result):
    print(f"{result['corpus']}: {result['dumps']} dumps, {result['mib']} MiB, "
          f"find {result['find_seconds_per_mib'] * 1000:.1f} ms/MiB ({result['find_mib_per_second']} MiB/s), "
          f"peak memory of the cli {result['cli_peak_rss_mib']} MiB (largest dump {result['largest_dump_mib']} MiB)")
    if result["layouts_unknown_to_cli"]:
        print(f"layouts the cli does not know, scored as misses: {', '.join(result['layouts_unknown_to_cli'])}")
    print()
    columns = ("widths_top1", "widths_top3", "find_recall", "find_precision", "kind_accuracy")
    print(f"{'group':<18}{'regions':>8}{'top-1':>8}{'top-3':>8}{'recall':>8}{'precis.':>8}{'kind':>8}{'reported':>9}")
    for name, g in result["groups"].items():
        print(f"{name:<18}{g['regions']:>8}" + "".join(f"{cell(g[c]):>8}" for c in columns) + f"{g['reported']:>9}")
    print()
    print(f"{len(result['misses'])} misses")
    for miss in result["misses"]:
        print(json.dumps(miss))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corpus", required=True, help="a set's folder of NAME.bin and NAME.truth.json")
    parser.add_argument("--cli", required=True, help="the quarrow-cli to score")
    parser.add_argument("--json", action="store_true", help="one summary object, misses included")
    args = parser.parse_args()
    try:
        result = score(args.corpus, args.cli)
    except (CliError, OSError) as error:
        print(f"score: {error}", file=sys.stderr)
        return 1
    try:
        if args.json:
            print(json.dumps(result))
        else:
            print_table(result)
    except BrokenPipeError:  # the reader (head, say) has what it wanted
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
    return 0


if __name__ == "__main__":
    sys.exit(main())
