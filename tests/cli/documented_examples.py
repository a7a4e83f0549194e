"""The examples users copy: each `$ quarrow-cli ...` line of README.md must print exactly what
the README shows below it, and every example command in each --help must run and exit 0.

A README example runs in a fresh folder holding samples/ as the repository has it; what it
prints is compared as a terminal shows it, stderr interleaved. A --help example that names a
dump which does not exist, such as dump.bin, gets a generated one: the sample repeated to
256 KiB, so that its offsets lie inside it."""

import argparse
import pathlib
import re
import shlex
import shutil
import subprocess
import sys

from help_text import listed_commands

DUMP_BYTES = 256 * 1024


def readme_examples(readme):
    """(line number, command, expected output) for each indented `$ ` line of the README."""
    examples = []
    lines = readme.read_text().splitlines()
    current = None
    for number, line in enumerate(lines, 1):
        if line.startswith("    $ "):
            current = (number, line[6:], [])
            examples.append(current)
        elif current and line.startswith("    ") and line.strip():
            current[2].append(line[4:])
        else:
            current = None
    return [(number, command, "".join(out + "\n" for out in output)) for number, command, output in examples]


def run(cli, command, folder):
    words = shlex.split(command, comments=True)
    if words[0] != "quarrow-cli":
        raise ValueError(f"not a quarrow-cli command: {command}")
    return subprocess.run([cli] + words[1:], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=120)


def fresh_folder(work, samples, name):
    folder = work / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    shutil.copytree(samples, folder / "samples")
    return folder


def check_readme(cli, readme, samples, work):
    failures = []
    for number, command, expected in readme_examples(readme):
        result = run(cli, command, fresh_folder(work, samples, f"readme-{number}"))
        if result.stdout != expected or result.returncode != 0:
            failures.append(f"README.md line {number}: $ {command}\n"
                            f"exit status {result.returncode}; it prints:\n{result.stdout}"
                            f"the README shows:\n{expected}")
    return failures


def help_examples(cli):
    """(command, example) for every line under "Examples:" in the top-level and each command's help."""
    commands = listed_commands(cli)
    examples = []
    for args in [[]] + [[command] for command in commands]:
        text = subprocess.run([cli] + args + ["--help"], stdout=subprocess.PIPE, text=True, check=True).stdout
        block = text.split("Examples:\n", 1)
        found = re.findall(r"^  (quarrow-cli .*)$", block[1].split("\n\n", 1)[0], re.M) if len(block) == 2 else []
        if not found:
            examples.append((" ".join(["quarrow-cli"] + args + ["--help"]), None))
        examples += [(" ".join(["quarrow-cli"] + args + ["--help"]), example) for example in found]
    return examples


def add_missing_dumps(command, folder):
    words = shlex.split(command, comments=True)
    for before, word in zip(words, words[1:]):
        if word.endswith(".bin") and before not in ("-o", "--output") and not (folder / word).exists():
            sample = (folder / "samples" / "demo.fls").read_bytes()
            (folder / word).write_bytes((sample * (DUMP_BYTES // len(sample) + 1))[:DUMP_BYTES])


def check_help(cli, samples, work):
    failures = []
    for number, (where, example) in enumerate(help_examples(cli)):
        if example is None:
            failures.append(f"{where} shows no examples")
            continue
        folder = fresh_folder(work, samples, f"help-{number}")
        add_missing_dumps(example, folder)
        result = run(cli, example, folder)
        if result.returncode != 0:
            failures.append(f"{where}: the example\n  {example}\nexits {result.returncode}:\n{result.stdout}")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, type=lambda path: str(pathlib.Path(path).resolve()))
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    args = parser.parse_args()
    samples = args.source / "samples"
    failures = check_readme(args.cli, args.source / "README.md", samples, args.work)
    failures += check_help(args.cli, samples, args.work)
    for failure in failures:
        print(failure, file=sys.stderr)
    if not readme_examples(args.source / "README.md"):
        failures.append("README.md shows no example")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
