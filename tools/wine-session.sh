# Starts a Wine session on the Windows tree's prefix for the rest of the sourcing script, on
# the display it runs on, and ends it when the script exits (a script with an exit trap of its
# own calls end_wine_session there).

prefix=$PWD/build/win/wineprefix
tools/wine-prefix.sh test "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all
# The server is gone once this returns: a program that starts while it shuts down is ended with
# it, and a new persistent server started meanwhile would not take over.
end_wine_session() {
    wineserver -k 2>/dev/null || true
    wineserver -w
}
# A server left over from an earlier run would refuse to become the persistent one.
end_wine_session
wineserver -p
trap end_wine_session EXIT
# The first program in a session starts Wine's background services, which live as long as
# the server; started here they do not hold a later program's output open.
wine cmd /c exit </dev/null >/dev/null 2>&1
