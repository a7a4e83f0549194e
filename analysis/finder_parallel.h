#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

// Runs work(i, state) for every i below count on up to `threads` threads, each with a State of
// its own, made once: room that the items of a thread reuse.
template <typename State, typename Work>
void RunParallelWith(size_t count, int32_t threads, const Work& work)
{
    std::atomic<size_t> next = 0;
    auto run = [&] {
        State state;
        for (size_t i = next++; i < count; i = next++)
            work(i, state);
    };
    std::vector<std::jthread> helpers;
    for (int32_t t = 1; t < threads && static_cast<size_t>(t) < count; ++t)
        helpers.emplace_back(run);
    run();
}

// Runs work(i) for every i below count on up to `threads` threads.
template <typename Work>
void RunParallel(size_t count, int32_t threads, const Work& work)
{
    struct None {};
    RunParallelWith<None>(count, threads, [&](size_t i, None&) { work(i); });
}
