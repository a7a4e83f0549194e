/*
 * Signal handlers set a flag that Interrupted reads. The previous handlers are kept in variables
 * shared by the whole program, so watches must not overlap.
 */
#include "interruption.h"

#include <atomic>
#include <csignal>

namespace {

// A lock-free atomic serves both the signal handler and the worker threads.
std::atomic<bool> interrupted = false;
static_assert(std::atomic<bool>::is_always_lock_free);

void (*previousInterrupt)(int) = SIG_DFL;
void (*previousTerminate)(int) = SIG_DFL;

extern "C" void NoteInterruption(int)
{
    interrupted = true;
}

}

InterruptionWatch::InterruptionWatch()
{
    // Cleared before the handlers go in, so that a signal arriving right after is not lost.
    interrupted = false;
    previousInterrupt = std::signal(SIGINT, NoteInterruption);
    previousTerminate = std::signal(SIGTERM, NoteInterruption);
}

InterruptionWatch::~InterruptionWatch()
{
    std::signal(SIGINT, previousInterrupt);
    std::signal(SIGTERM, previousTerminate);
}

bool Interrupted()
{
    return interrupted;
}
