/*
 * Asks isatty and errno; call OutputReaderIsGone before anything else changes errno.
 */
#include "terminal.h"

#include <cerrno>

#include <unistd.h>

bool StandardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) != 0;
}

void WriteStandardStreamsAsIs() {}

bool OutputReaderIsGone()
{
    return errno == EPIPE;
}
