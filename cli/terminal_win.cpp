#include "terminal.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>

namespace {

UINT consoleCodePage = 0;

void RestoreConsoleCodePage()
{
    SetConsoleOutputCP(consoleCodePage);
}

}

// The program's text is UTF-8, as its code page is: a console shows it as such while the
// program runs, and gets its own code page back at the end.
void WriteStandardStreamsAsIs()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage != 0 && consoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(RestoreConsoleCodePage);
}

// The C library's terminal check also holds for the NUL device; only a console has a mode.
bool StandardErrorIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// The C library reports a pipe whose reader has ended with one errno or another; the system's
// own error says it.
bool OutputReaderIsGone()
{
    const DWORD failure = GetLastError();
    return errno == EPIPE || failure == ERROR_BROKEN_PIPE || failure == ERROR_NO_DATA ||
           failure == ERROR_PIPE_NOT_CONNECTED;
}
