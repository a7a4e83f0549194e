#pragma once

// Whether standard error is a terminal, where a progress line may be rewritten in place.
bool StandardErrorIsTerminal();
