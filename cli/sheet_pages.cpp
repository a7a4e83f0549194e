/*
 * Writes the pages of a sheet in parallel and reports how far it has got. Worker threads take page
 * numbers from one shared atomic counter, then paint and encode each page on their own, and hold
 * the mutex only to record the outcome. The calling thread sleeps on the condition variable,
 * redraws the progress line and leaves its loop once the last worker has signed off.
 * WritePngInside, the step that creates, encodes and closes one file, also serves the region
 * pictures.
 */
#include "sheet_pages.h"

#include "file_writing.h"
#include "one_bit_picture.h"
#include "png_writer.h"
#include "temporary_output.h"
#include "terminal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A sheet finished within this time prints no progress at all.
constexpr auto PROGRESS_DELAY = std::chrono::seconds(1);
// Both the longest sleep of the waiting thread and the shortest time between two redraws.
constexpr auto PROGRESS_INTERVAL = std::chrono::milliseconds(100);

// Shared by the workers and the waiting thread; once the workers have started, every field is read
// and written with the mutex held.
struct SheetProgress {
    std::mutex mutex;
    std::condition_variable changed;
    size_t pagesDone = 0;
    size_t workersRunning = 0;
    bool failed = false;
    std::string error;
};

// Body of one worker: it runs until the pages are used up, its own write fails, or another
// worker's failure moves the counter to the end.
void WritePages(const SheetPlan& plan, const DumpBuffer& dump, int32_t scale, const std::string& folder,
                std::atomic<size_t>& nextPage, SheetProgress& progress)
{
    // Kept outside the loop so that each thread reuses one picture for all its pages.
    OneBitPicture picture;
    ViewState view = plan.view;
    std::string error;
    bool written = true;
    // The atomic increment hands each page to exactly one worker. Testing written first means that
    // a worker whose write failed takes no further page. The counter may run past the end, as each
    // worker can draw one number too many.
    for (size_t page; written && (page = nextPage++) < plan.offsets.size();) {
        view.offset = static_cast<int32_t>(plan.offsets[page]);
        PaintPicture(view, dump, picture);
        written = WritePngInside(folder, PageFileName(plan.offsets[page]), RowsOf(picture), scale, error);
        const std::lock_guard lock(progress.mutex);
        if (written) {
            ++progress.pagesDone;
        } else if (!progress.failed) {
            // Only the first failure is recorded, so later ones in other threads do not replace
            // its message.
            progress.failed = true;
            progress.error = error;
        }
        // Makes the next draw of every worker fall past the end. Pages already being painted are
        // still finished.
        if (progress.failed)
            nextPage = plan.offsets.size();
        progress.changed.notify_one();
    }
    const std::lock_guard lock(progress.mutex);
    // Runs on success and on failure alike; a worker that left without this would keep
    // WriteSheetPages waiting forever.
    --progress.workersRunning;
    progress.changed.notify_one();
}

void ShowProgress(size_t pagesDone, size_t pages)
{
    // The carriage return goes back to the start of the line, so each call overwrites the last
    // one. The count never falls, so a new text is never shorter than the old.
    std::cerr << "\rquarrow-cli: sheet: " << pagesDone << " of " << pages << " pages" << std::flush;
}

}

bool WritePngInside(const std::string& folder, const std::string& name, const PngRows& picture, int32_t scale,
                    std::string& error)
{
    std::FILE* file = MakeFileInside(folder, name, error);
    bool written = file != nullptr && EncodePng(picture, scale, file, error);
    std::string closing;
    // The file is closed even when encoding failed. Buffered data may reach the disk only at this
    // point, so a failed close counts as a failed write, but its message is used only if nothing
    // went wrong earlier.
    if (file && !CloseWrittenFile(file, closing) && written) {
        written = false;
        error = closing;
    }
    if (!written)
        error = name + ": " + error;
    return written;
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
    std::atomic<size_t> nextPage = 0;
    SheetProgress progress;
    // There is no use for more threads than pages. The caller must ask for at least one job: with
    // zero no worker would start, and the call would return true with nothing written.
    const size_t workerCount = std::min<size_t>(static_cast<size_t>(jobs), plan.offsets.size());
    // Set before any thread starts, since a quick worker may decrement it before the loop below
    // has launched the others.
    progress.workersRunning = workerCount;
    // Declared after the counter and the progress they refer to, so the threads are joined before
    // those are destroyed. The lock taken below is declared later still and is released first, so
    // the join cannot block on it.
    std::vector<std::jthread> workers;
    for (size_t i = 0; i < workerCount; ++i)
        workers.emplace_back([&] { WritePages(plan, dump, scale, folder, nextPage, progress); });

    const bool showProgress = StandardErrorIsTerminal();
    const Clock::time_point start = Clock::now();
    Clock::time_point shown = start;
    std::unique_lock lock(progress.mutex);
    while (progress.workersRunning > 0) {
        // Releases the mutex while it sleeps, which is when the workers can record their results.
        // Waking early is harmless, as the loop checks the worker count and the clock again.
        progress.changed.wait_for(lock, PROGRESS_INTERVAL);
        const Clock::time_point now = Clock::now();
        if (showProgress && now - start > PROGRESS_DELAY && now - shown >= PROGRESS_INTERVAL) {
            ShowProgress(progress.pagesDone, plan.offsets.size());
            shown = now;
        }
    }
    // These differ only if a progress line was drawn. It then gets the final count, which stays
    // below the total after a failure, and a line end so that later output starts on its own line.
    if (shown != start) {
        ShowProgress(progress.pagesDone, plan.offsets.size());
        std::cerr << '\n';
    }
    error = progress.error;
    return !progress.failed;
}
