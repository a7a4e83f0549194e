/*
 * Asks isatty about standard error; line ends need no mode here.
 */
#include "standard_streams.h"

#include <unistd.h>

void WriteStandardStreamsAsIs() {}

bool StandardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) != 0;
}
