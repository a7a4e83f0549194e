#pragma once

// While a watch lives, Ctrl+C (and on POSIX systems a termination request) no longer ends the
// program but sets Interrupted(), so that a long command stops and removes what it began.
class InterruptionWatch {
public:
    InterruptionWatch();
    ~InterruptionWatch();
    InterruptionWatch(const InterruptionWatch&) = delete;
    InterruptionWatch& operator=(const InterruptionWatch&) = delete;
};

bool Interrupted();
