#include "sheet_pages.h"

#include "one_bit_picture.h"
#include "png_writer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto PROGRESS_DELAY = std::chrono::seconds(1);
constexpr auto PROGRESS_INTERVAL = std::chrono::milliseconds(100);

// Ctrl+C or a termination request ends the sheet as a failure, so that its folder is removed.
// A lock-free atomic serves both the signal handler and the worker threads.
std::atomic<bool> interrupted = false;
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void NoteInterruption(int)
{
    interrupted = true;
}

class InterruptionWatch {
public:
    InterruptionWatch()
    {
        interrupted = false;
        previousInterrupt = std::signal(SIGINT, NoteInterruption);
        previousTerminate = std::signal(SIGTERM, NoteInterruption);
    }
    ~InterruptionWatch()
    {
        std::signal(SIGINT, previousInterrupt);
        std::signal(SIGTERM, previousTerminate);
    }
    InterruptionWatch(const InterruptionWatch&) = delete;
    InterruptionWatch& operator=(const InterruptionWatch&) = delete;

private:
    void (*previousInterrupt)(int);
    void (*previousTerminate)(int);
};

struct SheetProgress {
    std::mutex mutex;
    std::condition_variable changed;
    size_t pagesDone = 0;
    size_t workersRunning = 0;
    bool failed = false;
    std::string error;
};

void WritePages(const SheetPlan& plan, const DumpBuffer& dump, int32_t scale, const std::string& folder,
                std::atomic<size_t>& nextPage, SheetProgress& progress)
{
    OneBitPicture picture;
    ViewState view = plan.view;
    std::string error;
    bool written = true;
    for (size_t page; written && !interrupted && (page = nextPage++) < plan.offsets.size();) {
        view.offset = static_cast<int32_t>(plan.offsets[page]);
        PaintPicture(view, dump, plan.invert, picture);
        written = WritePng(picture, scale, folder + "/" + PageFileName(plan.offsets[page]), error);
        const std::lock_guard lock(progress.mutex);
        if (written) {
            ++progress.pagesDone;
        } else if (!progress.failed) {
            progress.failed = true;
            progress.error = error;
        }
        if (progress.failed)
            nextPage = plan.offsets.size();
        progress.changed.notify_one();
    }
    const std::lock_guard lock(progress.mutex);
    --progress.workersRunning;
    progress.changed.notify_one();
}

void ShowProgress(size_t pagesDone, size_t pages)
{
    std::cerr << "\rquarrow-cli: sheet: " << pagesDone << " of " << pages << " pages" << std::flush;
}

}

std::string PageFileName(uint32_t offset)
{
    char name[32];
    std::snprintf(name, sizeof name, "page-%08X.png", static_cast<unsigned>(offset));
    return name;
}

bool WriteSheetPages(const SheetPlan& plan, const DumpBuffer& dump, int32_t scale, int32_t jobs,
                     const std::string& folder, std::string& error)
{
    const InterruptionWatch watch;
    std::atomic<size_t> nextPage = 0;
    SheetProgress progress;
    const size_t workerCount = std::min<size_t>(static_cast<size_t>(jobs), plan.offsets.size());
    progress.workersRunning = workerCount;
    std::vector<std::jthread> workers;
    for (size_t i = 0; i < workerCount; ++i)
        workers.emplace_back([&] { WritePages(plan, dump, scale, folder, nextPage, progress); });

    const bool showProgress = isatty(STDERR_FILENO) != 0;
    const Clock::time_point start = Clock::now();
    Clock::time_point shown = start;
    std::unique_lock lock(progress.mutex);
    while (progress.workersRunning > 0) {
        progress.changed.wait_for(lock, PROGRESS_INTERVAL);
        const Clock::time_point now = Clock::now();
        if (showProgress && now - start > PROGRESS_DELAY && now - shown >= PROGRESS_INTERVAL) {
            ShowProgress(progress.pagesDone, plan.offsets.size());
            shown = now;
        }
    }
    if (shown != start) {
        ShowProgress(progress.pagesDone, plan.offsets.size());
        std::cerr << '\n';
    }
    if (interrupted && !progress.failed) {
        progress.failed = true;
        progress.error = "interrupted; nothing was kept";
    }
    error = progress.error;
    return !progress.failed;
}
