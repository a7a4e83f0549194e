/*
 * Searches several files at once and reports them in the order given. Each searcher, the calling
 * thread among them, takes the next index from a shared counter. A result that is ready early
 * waits in done until those before it are reported.
 */
#include "file_search.h"

#include "dump_input.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace {

FileRegions SearchFile(const std::string& file, const FindOptions& options)
{
    FileRegions found;
    DumpBytes dump;
    if (dump.Load(file, found.error))
        found.regions = FindRegions(dump.Bytes(), options);
    return found;
}

}

void SearchFiles(const std::vector<std::string>& files, const FindOptions& options,
                 const std::function<void(const std::string& file, const FileRegions& found)>& report)
{
    const size_t searchers = std::clamp<size_t>(files.size(), 1, static_cast<size_t>(std::max(1, options.threads)));
    FindOptions each = options;
    // With 8 threads and 3 files, 3 searchers get 2 threads each.
    each.threads = std::max<int32_t>(1, options.threads / static_cast<int32_t>(searchers));

    std::atomic<size_t> next{0};
    std::mutex reporting;
    std::vector<std::optional<FileRegions>> done(files.size());
    size_t reported = 0;
    const auto search = [&] {
        for (size_t i = next++; i < files.size(); i = next++) {
            FileRegions found = SearchFile(files[i], each);
            const std::lock_guard lock(reporting);
            done[i] = std::move(found);
            // If file 1 is done before file 0 it waits here; file 0 then reports both.
            for (; reported < files.size() && done[reported]; ++reported) {
                report(files[reported], *done[reported]);
                done[reported].reset();
            }
        }
    };
    // Declared after all that search uses, so the threads are joined before any of it is
    // destroyed.
    std::vector<std::jthread> others;
    for (size_t i = 1; i < searchers; ++i)
        others.emplace_back(search);
    search();
}
