/*
 * Runs the find command: lists the files, searches them and prints one line a region, or explains
 * a single offset. AddFindCommand binds the command line to a shared FindCommandOptions, and
 * PrintRegions works from it and chooses between the two ways. In a search, a file that cannot be
 * read is reported and passed over while the others go on, and the exit status tells of it at the
 * end. SearchFiles calls back for one file at a time, so the counters and the table need no lock.
 */
#include "find_command.h"

#include "dump_input.h"
#include "exit_status.h"
#include "file_search.h"
#include "file_walk.h"
#include "find_explanation.h"
#include "job_count.h"
#include "region_finder.h"
#include "score_output.h"
#include "utf8_path.h"
#include "view_options.h"
#include "view_state.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

namespace {

struct FindCommandOptions {
    std::vector<std::string> paths;
    bool json = false;
    int32_t jobs = DefaultJobs();
    int32_t layout = LAYOUT_BYTE;
    // The option objects belong to the CLI11 app. They are kept because a value alone cannot tell
    // whether the user gave it: --layout byte equals the default.
    const CLI::Option* layoutOption = nullptr;
    FindOptions find;
    int32_t explained = 0;
    CLI::Option* explain = nullptr;
};

// A line's file column is as wide as the longest name, so that the other columns line up.
struct RegionTable {
    // Set when several paths are given or one of them is a folder, whatever number of files that
    // leads to.
    bool named = false;
    int nameWidth = 0;
    // Set by the first region printed as text, so a search that finds nothing prints no heading.
    bool headed = false;
};

void PrintRegion(const std::string& file, const FoundRegion& region, bool json, RegionTable& table)
{
    if (json) {
        nlohmann::ordered_json line;
        if (table.named)
            line["file"] = file;
        // ordered_json keeps the order of insertion, so file, put in first, leads the line.
        line.update(nlohmann::ordered_json{{"offset", region.offset}, {"length", region.length},
                                           {"width", region.width}, {"layout", LayoutName(region.layout)},
                                           {"kind", RegionKindName(region.kind)}, {"score", RoundScore(region.score)}});
        // A file name need not be UTF-8, which JSON text must be: its stray bytes become U+FFFD.
        PrintOutput("%s\n", line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        return;
    }
    if (!table.headed) {
        if (table.named)
            PrintOutput("%-*s  ", table.nameWidth, "file");
        PrintOutput("%-9s %10s %6s  %-8s  %-5s  %s\n", "offset", "length", "width", "layout", "kind", "score");
        table.headed = true;
    }
    if (table.named)
        PrintOutput("%-*s  ", table.nameWidth, file.c_str());
    PrintOutput("%-9s %10d %6d  %-8s  %-5s  %.2f\n", OffsetText(region.offset).c_str(), region.length, region.width,
                LayoutName(region.layout).c_str(), RegionKindName(region.kind), region.score);
}

std::string SearchedText(const std::vector<std::string>& files, size_t searched)
{
    // A single listed file is given by name. Otherwise the count is of the files read: 3 listed,
    // one of them unreadable, gives "2 files".
    return files.size() == 1 ? files.front() : std::to_string(searched) + (searched == 1 ? " file" : " files");
}

int ExplainOffset(const FindCommandOptions& options)
{
    // Several paths are a mistake in the call and not in a file, so EXIT_USAGE is returned in
    // place of ReportFailure's own result.
    if (options.paths.size() != 1) {
        ReportFailure("--explain reads one dump, not " + std::to_string(options.paths.size()));
        return EXIT_USAGE;
    }
    const std::string& file = options.paths.front();
    DumpBytes dump;
    std::string error;
    if (!dump.Load(file, error))
        return ReportFailure(error);
    const uint32_t offset = static_cast<uint32_t>(options.explained);
    // Offsets count from 0, so in a dump of 100 bytes 99 is the last that can be explained.
    if (offset >= dump.Bytes().size()) {
        return ReportFailure("--explain " + OffsetText(options.explained) + " is at or past the end of " + file + " (" +
                             std::to_string(dump.Bytes().size()) + " bytes)");
    }
    FindExplanation explanation(offset);
    FindOptions find = options.find;
    find.threads = ThreadsToStart(options.jobs, dump.Bytes().size());
    find.explanation = &explanation;
    // The regions returned are not used: the output comes from explanation, which the search is
    // handed through find.
    FindRegions(dump.Bytes(), find);
    PrintExplanation(explanation, options.json);
    return EXIT_DONE;
}

int PrintRegions(const FindCommandOptions& options)
{
    // Offset 0 is a valid request, so the option's presence decides, not its value.
    if (options.explain->count() > 0)
        return ExplainOffset(options);
    std::vector<std::string> errors;
    const std::vector<std::string> files = ListFiles(options.paths, errors);
    for (const std::string& error : errors)
        ReportFailure(error);

    RegionTable table;
    table.named = options.paths.size() > 1 ||
                  std::any_of(options.paths.begin(), options.paths.end(),
                              [](const std::string& path) { return std::filesystem::is_directory(PathFromUtf8(path)); });
    // Starts at 4, the length of the heading, so that the heading still fits its column over
    // shorter names.
    table.nameWidth = static_cast<int>(std::strlen("file"));
    for (const std::string& file : files)
        table.nameWidth = std::max(table.nameWidth, static_cast<int>(file.size()));

    // A folder that could not be listed fails the run from the start, though the files that were
    // listed are still searched.
    bool failed = !errors.empty();
    size_t searched = 0;
    size_t found = 0;
    // The finder cuts every dump into many pieces of work of its own.
    FindOptions find = options.find;
    find.threads = ThreadsToStart(options.jobs, std::numeric_limits<size_t>::max());
    SearchFiles(files, find, [&](const std::string& file, const FileRegions& regions) {
        if (!regions.error.empty()) {
            ReportFailure(regions.error);
            failed = true;
            return;
        }
        ++searched;
        for (const FoundRegion& region : regions.regions) {
            // The layout filters the finished result, not the search, and found counts only what
            // is printed.
            if (options.layoutOption->count() > 0 && region.layout != options.layout)
                continue;
            ++found;
            PrintRegion(file, region, options.json, table);
        }
    });
    FlushOutput();
    // An empty list without errors means that the folders held nothing to read; with errors, the
    // lines already reported say why, and no note is added.
    if (files.empty() && !failed)
        ReportNote("found no file to search below " + options.paths.front());
    else if (searched > 0 && found == 0)
        ReportNote("found no picture or font of " + std::to_string(options.find.minLength) + " bytes or more in " +
                   SearchedText(files, searched));
    return failed ? EXIT_FILE_FAILED : EXIT_DONE;
}

}

void AddFindCommand(CLI::App& app)
{
    // The lambda given to SetCommandWork holds a share of this, so the fields that CLI11 writes
    // into outlive this function.
    const auto options = std::make_shared<FindCommandOptions>();
    CLI::App* find = app.add_subcommand("find", "Find the regions of a dump that look like pictures or fonts");
    find->footer("Prints one region a line, sorted by offset: the offset as the viewer's status line writes it "
                 "(type it into Go to), the length in bytes, the width and layout it reads upright at (byte, packed, "
                 "byte-msb, row or row-lsb; all five are searched at once), its kind "
                 "(image, font or other) and a score in [0, 1]. With several files, or a folder, each line starts "
                 "with its file. A folder is searched with every file below it, in the order of their names, "
                 "leaving out names that start with a dot and not following links. A run that finds nothing "
                 "says so on stderr and prints nothing.\n\n"
                 "Examples:\n"
                 "  quarrow-cli find samples/demo.fls\n"
                 "  quarrow-cli find dump.bin --min-length 512 --json\n"
                 "  quarrow-cli find samples other.bin --jobs 4\n"
                 "  quarrow-cli find firmware.bin --layout row\n"
                 "  quarrow-cli find samples/demo.fls --explain 100   # why the bytes there were found or not");
    find->add_option("FILE", options->paths, "the dumps to read; a folder is searched with all the files below it")
        ->required();
    find->add_flag("--json", options->json,
                   "one JSON object a line, led by \"file\" with several files: {\"offset\":29440,\"length\":3072,"
                   "\"width\":96,\"layout\":\"byte\",\"kind\":\"image\",\"score\":0.87}");
    options->layoutOption = AddLayoutOption(*find, options->layout)
                                ->description("report only the regions read in this layout (default: all five "
                                              "are searched and reported)");
    find->add_option("--min-length", options->find.minLength, "shortest region to report, in bytes (default 64)")
        ->type_name("N")
        ->check(WholeNumber(1, INT32_MAX));
    AddJobsOption(*find, options->jobs,
                  "threads to search with, shared by the files searched at once (default: one per core)");
    options->explain = AddOffsetOption(*find, "--explain", options->explained,
                                       "instead of the regions, what each stage of the search decided about the bytes "
                                       "at this offset of one dump: the region they became, or the rule that rejected "
                                       "them, with the figure it weighed and its limit");
    SetCommandWork(*find, [options] { return PrintRegions(*options); });
}
