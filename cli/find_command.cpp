#include "find_command.h"

#include "dump_input.h"
#include "exit_status.h"
#include "job_count.h"
#include "page_painter.h"
#include "region_finder.h"
#include "score_output.h"
#include "view_options.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

namespace {

struct FindCommandOptions {
    std::string file;
    bool json = false;
    int32_t jobs = DefaultJobs();
    FindOptions find;
};

int PrintRegions(const FindCommandOptions& options)
{
    DumpBuffer dump;
    std::string error;
    if (!LoadDumpFile(options.file, dump, error))
        return ReportFailure(error);
    const std::span<const uint8_t> bytes(dump.data.get(), static_cast<size_t>(dump.size));
    FindOptions find = options.find;
    find.threads = ThreadsToStart(options.jobs, bytes.size());
    const std::vector<FoundRegion> regions = FindRegions(bytes, find);
    if (!options.json && !regions.empty())
        PrintOutput("%-9s %10s %6s  %-6s  %-5s  %s\n", "offset", "length", "width", "layout", "kind", "score");
    for (const FoundRegion& region : regions) {
        if (options.json) {
            const nlohmann::ordered_json line = {{"offset", region.offset},         {"length", region.length},
                                         {"width", region.width},           {"layout", LayoutName(region.layout)},
                                         {"kind", RegionKindName(region.kind)}, {"score", RoundScore(region.score)}};
            PrintOutput("%s\n", line.dump().c_str());
        } else {
            char offset[16];
            FormatOffsetText(region.offset, offset, sizeof offset);
            PrintOutput("%-9s %10d %6d  %-6s  %-5s  %.2f\n", offset, region.length, region.width,
                        LayoutName(region.layout).c_str(), RegionKindName(region.kind), region.score);
        }
    }
    return EXIT_DONE;
}

}

void AddFindCommand(CLI::App& app)
{
    const auto options = std::make_shared<FindCommandOptions>();
    CLI::App* find = app.add_subcommand("find", "Find the regions of a dump that look like pictures or fonts");
    find->footer("Prints one region a line, sorted by offset: the offset as the viewer's status line writes it "
                 "(type it into Go to), the length in bytes, the width and layout it reads upright at, its kind "
                 "(image, font or other) and a score in [0, 1].\n\n"
                 "Examples:\n"
                 "  quarrow-cli find samples/demo.fls\n"
                 "  quarrow-cli find dump.bin --min-length 512 --json");
    find->add_option("FILE", options->file, "the dump to read")->required();
    find->add_flag("--json", options->json,
                   "one JSON object a line: {\"offset\": 29440, \"length\": 3072, \"width\": 96, \"layout\": "
                   "\"byte\", \"kind\": \"image\", \"score\": 0.87}");
    find->add_option("--min-length", options->find.minLength, "shortest region to report, in bytes (default 64)")
        ->type_name("N")
        ->check(CLI::Range(1, INT32_MAX).description(""));
    AddJobsOption(*find, options->jobs, "threads to search with (default: one per core)");
    SetCommandWork(*find, [options] { return PrintRegions(*options); });
}
