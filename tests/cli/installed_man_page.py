"""`cmake --install` of the build tree puts quarrow-cli and its man page under a prefix: the
program runs from there, and the man page renders without a warning from groff and names
every command and every option that the commands' --help lists."""

import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys

from help_text import listed_commands


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kwargs)


def help_options(cli, command):
    """The option names that `quarrow-cli COMMAND --help` lists, e.g. ["-h", "--help", "--offset"]."""
    text = run([cli, command, "--help"], check=True).stdout
    block = text.split("Options:\n", 1)[1].split("\n\n", 1)[0]
    return [name for line in block.splitlines() for name in re.findall(r"(?:^|,)(--?[\w-]+)", line.split()[0])]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    args = parser.parse_args()
    prefix = args.work / "prefix"
    shutil.rmtree(prefix, ignore_errors=True)

    failures = []
    install = run([args.cmake, "--install", args.build, "--prefix", str(prefix)])
    if install.returncode != 0:
        print(f"cmake --install exits {install.returncode}:\n{install.stdout}{install.stderr}", file=sys.stderr)
        return 1
    installed = sorted(str(path.relative_to(prefix)) for path in prefix.rglob("*") if not path.is_dir())
    if installed != ["bin/quarrow-cli", "share/man/man1/quarrow-cli.1"]:
        failures.append(f"installed: {installed}")
    cli = str(prefix / "bin" / "quarrow-cli")
    version = run([cli, "--version"])
    if version.returncode != 0 or not version.stdout.startswith("quarrow-cli "):
        failures.append(f"the installed quarrow-cli --version: {version.returncode} {version.stdout!r}")

    page = str(prefix / "share" / "man" / "man1" / "quarrow-cli.1")
    warnings = run(["groff", "-man", "-ww", "-z", "-Tutf8", page])
    if warnings.returncode != 0 or warnings.stderr:
        failures.append(f"groff warns about the man page:\n{warnings.stderr}")
    rendered = run(["man", "-l", page], env=dict(os.environ, MANWIDTH="100", MAN_KEEP_FORMATTING="",
                                                  MANPAGER="cat", PAGER="cat"))
    text = rendered.stdout
    if rendered.returncode != 0 or not re.search(r"^NAME\n +quarrow-cli +- ", text, re.M):
        failures.append(f"man -l exits {rendered.returncode}:\n{rendered.stderr}{text[:400]}")
    for command in listed_commands(cli):
        section = re.search(rf"^   quarrow-cli {command} .*?(?=^   quarrow-cli |^EXAMPLES)", text, re.M | re.S)
        if not section:
            failures.append(f"the man page has no section for {command}")
            continue
        for option in help_options(cli, command):
            if not re.search(rf"^       (.*, )?{re.escape(option)}\b", section.group(0), re.M):
                failures.append(f"the man page's {command} does not list {option}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
