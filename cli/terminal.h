#pragma once

// Whether standard error is a terminal, where a progress line may be rewritten in place.
bool StandardErrorIsTerminal();

// Standard output and error carry the same bytes on every system: Windows would otherwise
// write each line end as two bytes, and a console would show UTF-8 in another code page.
void WriteStandardStreamsAsIs();

// Whether the write to standard output that just failed found its reader gone, as a pipe's
// reader that has ended.
bool OutputReaderIsGone();
