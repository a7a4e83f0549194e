#!/bin/sh
# Makes a Wine prefix, once, for one of two uses:
#   run   the viewer on the user's desktop: windows managed by the desktop's window manager, and
#         a crash reported as Wine reports it;
#   test  the tests on a virtual screen without a window manager: windows unmanaged, so that
#         closing a box costs no wait, and a crash ends the program instead of starting a debugger.
# Both get Wine's own fonts. Usage: tools/wine-prefix.sh run|test <prefix-dir>
set -eu

if [ $# -ne 2 ] || { [ "$1" != run ] && [ "$1" != test ]; }; then
    echo "usage: $0 run|test <prefix-dir>" >&2
    exit 2
fi
use=$1
mkdir -p "$2"
WINEPREFIX=$(cd "$2" && pwd)
WINEDEBUG=-all
# No prompts to install the .NET and HTML runtimes, which the program does not use.
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

# A prefix set up by an earlier version of this script is set up again.
stamp="$WINEPREFIX/.quarrow-prefix-ready"
ready="$use $(cksum <"$0")"
if [ "$(cat "$stamp" 2>/dev/null)" = "$ready" ]; then
    exit 0
fi

wineboot -i
# Debian's Wine looks for its own fonts outside the folder where fonts-wine puts them. Without
# them the caption buttons (Marlett) come out as the letters "0 1 r".
wine reg add 'HKCU\Software\Wine\Fonts' /v Path /t REG_SZ /d "$(winepath -w /usr/share/wine/fonts)" /f
if [ "$use" = test ]; then
    # The debugger setting for the 32-bit programs, and for 64-bit ones in a 64-bit prefix.
    views=/reg:32
    if [ -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
        views="$views /reg:64"
    fi
    for view in $views; do
        wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d false /f "$view"
    done
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
fi
# Wait until the server has ended: a program started while it shuts down stalls.
wineserver -w
echo "$ready" >"$stamp"
