#!/usr/bin/env python3
"""Starts the real program under Wine, opens a dump whose pages carry their numbers through the
Open dialog, and runs the native key_to_screen tool against the main window: the time from a
Page Down key to the next page on the X screen.

Needs what tests/blackbox/quarrow_blackbox.py needs: DISPLAY, xdotool, ImageMagick (import),
wine and a Wine prefix in WINEPREFIX. The held key changes the X server's autorepeat for a
while, so it runs only on a virtual screen of tools/virtual-screen (tools/bench-screen starts one),
never on a user's display.

Usage: key_to_screen.py --exe quarrow.exe --tool key_to_screen --work DIR
"""

import argparse
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "blackbox"))
import quarrow_blackbox as blackbox  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY") or os.environ.get("QUARROW_VIRTUAL_SCREEN") != os.environ["DISPLAY"]:
        sys.exit("key_to_screen.py: runs only on a virtual screen of its own, as tools/bench-screen "
                 "starts it; it would change the autorepeat of this display")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("FAIL: terminated"))

    os.makedirs(args.work, exist_ok=True)
    dump = os.path.join(args.work, "pages.fls")
    subprocess.run([args.tool, "dump", dump], check=True)
    session_args = argparse.Namespace(exe=args.exe, sample=dump, artifacts=args.work)
    session = None
    try:
        blackbox.preflight(session_args)
        session = blackbox.Session(session_args)
        session.start()
        blackbox.open_sample(session)
        x, y = session.origin
        return subprocess.run([args.tool, "measure", str(session.window), str(x), str(y)]).returncode
    except blackbox.Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        if session:
            session.stop()


if __name__ == "__main__":
    sys.exit(main())
