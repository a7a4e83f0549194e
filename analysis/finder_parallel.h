#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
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

// Runs rounds one after another: in each, work(round, i) for every i below count(round) on up to
// `threads` threads, then after(round) on one of them alone, before the next round starts. The
// threads last through every round, as starting one costs more than a small round's work on
// some systems.
template <typename Count, typename Work, typename After>
void RunRounds(size_t rounds, int32_t threads, const Count& count, const Work& work, const After& after)
{
    if (rounds == 0)
        return;
    const size_t used = static_cast<size_t>(std::max(threads, int32_t{1}));
    std::mutex mutex;
    std::condition_variable ended;
    size_t round = 0, items = count(round), done = 0;
    std::atomic<size_t> next = 0;
    auto run = [&] {
        std::unique_lock lock(mutex);
        while (round < rounds) {
            const size_t current = round;
            lock.unlock();
            for (size_t i = next++; i < items; i = next++)
                work(current, i);
            lock.lock();
            if (++done < used) {
                ended.wait(lock, [&] { return round != current; });
                continue;
            }
            // The last thread to finish the round ends it.
            after(current);
            done = 0;
            if (++round < rounds) {
                items = count(round);
                next = 0;
            }
            ended.notify_all();
        }
    };
    std::vector<std::jthread> helpers;
    for (size_t t = 1; t < used; ++t)
        helpers.emplace_back(run);
    run();
}
