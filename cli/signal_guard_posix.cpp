#include "signal_guard.h"

#include <csignal>
#include <thread>

#include <pthread.h>

namespace {

constexpr int GUARDED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// The signals are blocked in every thread and taken by one thread of the guard's own, which
// removes the temporaries outside any signal handler, with the same lock as the threads that
// make them.
struct Guard {
    sigset_t handled;
    bool started = false;
};

// Never destroyed: the guard's thread may still take a signal while the process exits.
Guard& TheGuard()
{
    static Guard& guard = *new Guard;
    return guard;
}

// Called with the guard's lock held; never returns, and so never lets the lock go.
[[noreturn]] void RemoveAndEnd(int signal)
{
    RemoveTemporaries();
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // A signal of this thread's own, such as a closed pipe's, may already be pending.
    raise(signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::_Exit(128 + signal);
}

void WatchSignals()
{
    Guard& guard = TheGuard();
    int signal = 0;
    while (sigwait(&guard.handled, &signal) != 0) {
    }
    const auto hold = HoldOffSignals();
    RemoveAndEnd(signal);
}

}

void StartSignalGuard()
{
    Guard& guard = TheGuard();
    const auto hold = HoldOffSignals();
    if (guard.started)
        return;
    guard.started = true;
    sigemptyset(&guard.handled);
    for (const int signal : GUARDED_SIGNALS) {
        struct sigaction current = {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaddset(&guard.handled, signal);
    }
    pthread_sigmask(SIG_BLOCK, &guard.handled, nullptr);
    std::thread(WatchSignals).detach();
}

void EndAsBrokenPipe()
{
    const Guard& guard = TheGuard();
    const auto hold = HoldOffSignals();
    if (guard.started && sigismember(&guard.handled, SIGPIPE) == 1)
        RemoveAndEnd(SIGPIPE);
}
