#!/bin/sh
# Makes the Wine prefix the Windows tests run in, once: a crash ends the program instead of
# starting a debugger, and windows are unmanaged, so that closing a box costs no wait when no
# window manager runs. Usage: tools/wine-prefix.sh <prefix-dir>
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 <prefix-dir>" >&2
    exit 2
fi

mkdir -p "$1"
WINEPREFIX=$(cd "$1" && pwd)
WINEDEBUG=-all
# No prompts to install the .NET and HTML runtimes, which the program does not use.
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

stamp="$WINEPREFIX/.quarrow-prefix-ready"
if [ -f "$stamp" ]; then
    exit 0
fi

wineboot -i
# The debugger setting for the 32-bit programs, and for 64-bit ones in a 64-bit prefix.
views=/reg:32
if [ -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
    views="$views /reg:64"
fi
for view in $views; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d false /f "$view"
done
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
# Wait until the server has ended: a program started while it shuts down stalls.
wineserver -w
touch "$stamp"
