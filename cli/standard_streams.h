#pragma once

// Standard output and error carry the same bytes on every system: Windows would otherwise
// write each line end as two bytes.
void WriteStandardStreamsAsIs();

// Whether standard error is shown in a terminal, where a progress line can be redrawn.
bool StandardErrorIsTerminal();
