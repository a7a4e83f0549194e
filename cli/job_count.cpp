/*
 * Offers the jobs option and bounds the number of threads by the request, the work and the cores.
 */
#include "job_count.h"

#include "view_options.h"

#include <algorithm>
#include <thread>

namespace {

constexpr int32_t MAX_JOBS = 1024;

}

CLI::Option* AddJobsOption(CLI::App& command, int32_t& jobs, const std::string& help)
{
    return command.add_option("--jobs", jobs, help)->type_name("N")->check(WholeNumber(1, MAX_JOBS));
}

int32_t DefaultJobs()
{
    // hardware_concurrency may return 0 when it cannot tell; the clamp turns that into 1.
    return static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned{MAX_JOBS}));
}

int32_t ThreadsToStart(int32_t jobs, size_t items)
{
    // 8 jobs for 3 items on 4 cores give 3; no items still give 1.
    const size_t threads = std::min({static_cast<size_t>(std::max(jobs, 1)), std::max<size_t>(items, 1),
                                     static_cast<size_t>(DefaultJobs())});
    return static_cast<int32_t>(threads);
}
