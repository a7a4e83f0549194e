#include "find_command.h"

#include "dump_input.h"
#include "exit_status.h"
#include "page_painter.h"
#include "region_finder.h"
#include "score_output.h"
#include "view_options.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <thread>

namespace {

struct FindCommandOptions {
    std::string file;
    bool json = false;
    int32_t layout = LAYOUT_BYTE;
    const CLI::Option* layoutOption = nullptr;
    FindOptions find;
};

int PrintRegions(const FindCommandOptions& options)
{
    DumpBytes dump;
    std::string error;
    if (!dump.Load(options.file, error))
        return ReportFailure(error);
    std::vector<FoundRegion> regions = FindRegions(dump.Bytes(), options.find);
    if (options.layoutOption->count() > 0)
        std::erase_if(regions, [&](const FoundRegion& region) { return region.layout != options.layout; });
    if (!options.json && !regions.empty())
        std::printf("%-9s %10s %6s  %-8s  %-5s  %s\n", "offset", "length", "width", "layout", "kind", "score");
    for (const FoundRegion& region : regions) {
        if (options.json) {
            const nlohmann::ordered_json line = {{"offset", region.offset},         {"length", region.length},
                                         {"width", region.width},           {"layout", LayoutName(region.layout)},
                                         {"kind", RegionKindName(region.kind)}, {"score", RoundScore(region.score)}};
            std::printf("%s\n", line.dump().c_str());
        } else {
            char offset[16];
            FormatOffsetText(region.offset, offset, sizeof offset);
            std::printf("%-9s %10d %6d  %-8s  %-5s  %.2f\n", offset, region.length, region.width,
                        LayoutName(region.layout).c_str(), RegionKindName(region.kind), region.score);
        }
    }
    return EXIT_DONE;
}

}

void AddFindCommand(CLI::App& app)
{
    const auto options = std::make_shared<FindCommandOptions>();
    options->find.threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    CLI::App* find = app.add_subcommand("find", "Find the regions of a dump that look like pictures or fonts");
    find->footer("Prints one region a line, sorted by offset: the offset as the viewer's status line writes it "
                 "(type it into Go to), the length in bytes, the width and layout it reads upright at (byte, packed, "
                 "byte-msb, row or row-lsb; all five are searched at once), its kind "
                 "(image, font or other) and a score in [0, 1].\n\n"
                 "Examples:\n"
                 "  quarrow-cli find samples/demo.fls\n"
                 "  quarrow-cli find firmware.bin --layout row\n"
                 "  quarrow-cli find dump.bin --min-length 512 --json");
    find->add_option("FILE", options->file, "the dump to read")->required();
    find->add_flag("--json", options->json,
                   "one JSON object a line: {\"offset\": 29440, \"length\": 3072, \"width\": 96, \"layout\": "
                   "\"byte\", \"kind\": \"image\", \"score\": 0.87}");
    options->layoutOption = AddLayoutOption(*find, options->layout)
                                ->description("report only the regions read in this layout (default: all five "
                                              "are searched and reported)");
    find->add_option("--min-length", options->find.minLength, "shortest region to report, in bytes (default 64)")
        ->type_name("N")
        ->check(CLI::Range(1, INT32_MAX).description(""));
    find->add_option("--jobs", options->find.threads, "threads to search with (default: one per core)")
        ->type_name("N")
        ->check(CLI::Range(1, INT32_MAX).description(""));
    SetCommandWork(*find, [options] { return PrintRegions(*options); });
}
