#include "terminal.h"

#include <windows.h>

#include <cstdio>

#include <fcntl.h>
#include <io.h>

void WriteStandardStreamsAsIs()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

// The C library's terminal check also holds for the NUL device; only a console has a mode.
bool StandardErrorIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}
