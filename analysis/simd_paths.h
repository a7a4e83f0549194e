#pragma once

// Whether the SSE2 paths are compiled. A build may define QUARROW_PLAIN_PATHS to compile the
// plain ones instead, so that the tests run on both. Visual C++ names SSE2 by its own macros.
#if (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)) && \
    !defined(QUARROW_PLAIN_PATHS)
#define QUARROW_SSE2 1
#include <emmintrin.h>
#else
#define QUARROW_SSE2 0
#endif
