#include "sheet_command.h"

#include "dump_input.h"
#include "exit_status.h"
#include "region_finder.h"
#include "sheet_index.h"
#include "sheet_pages.h"
#include "sheet_plan.h"
#include "utf8_path.h"
#include "view_options.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int32_t MAX_JOBS = 1024;

struct SheetOptions {
    std::string file;
    ViewState view;
    int32_t from = 0;
    int32_t to = -1;
    int32_t scale = 1;
    int32_t jobs = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    std::string output;
};

// The sheet is written into a folder beside the output and renamed to it once complete; a
// sheet that fails on the way is removed with its folder.
class TemporaryFolder {
public:
    explicit TemporaryFolder(fs::path path) : path(std::move(path)) {}
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!kept)
            fs::remove_all(path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const fs::path path;
    bool kept = false;
};

fs::path FolderPath(const std::string& text)
{
    fs::path path = PathFromUtf8(text).lexically_normal();
    if (path.filename().empty())
        path = path.parent_path();
    return path;
}

bool CheckOutputFree(const fs::path& output, std::string& error)
{
    std::error_code code;
    const fs::file_status status = fs::status(output, code);
    if (!fs::exists(status))
        return true;
    if (!fs::is_directory(status))
        error = Utf8FromPath(output) + ": exists and is not a folder";
    else if (!fs::is_empty(output, code))
        error = Utf8FromPath(output) + ": exists and is not empty; choose a new folder for the sheet";
    return error.empty();
}

bool WriteIndex(const SheetPlan& plan, const std::vector<FoundRegion>& regions, const SheetOptions& options,
                uint32_t dumpSize, const fs::path& folder, std::string& error)
{
    const fs::path path = folder / "index.html";
    std::ofstream out(path, std::ios::binary);
    WriteSheetIndex(plan, regions, Utf8FromPath(PathFromUtf8(options.file).filename()), dumpSize, options.scale, out);
    out.close();
    if (!out)
        error = Utf8FromPath(path) + ": cannot be written";
    return static_cast<bool>(out);
}

int WriteSheet(const SheetOptions& options)
{
    DumpBuffer dump;
    std::string error;
    if (!LoadDumpFile(options.file, dump, error))
        return ReportFailure(error);
    const fs::path output = FolderPath(options.output);
    if (!CheckOutputFree(output, error))
        return ReportFailure(error);

    const uint32_t dumpSize = static_cast<uint32_t>(dump.size);
    const SheetPlan plan =
        PlanSheet(options.view, static_cast<uint32_t>(options.from), static_cast<uint32_t>(options.to), dumpSize);
    if (plan.stepsByColumn)
        std::cerr << "quarrow-cli: note: at width " << options.view.width
                  << " a page holds no whole column, so the sheet steps by one column (" << plan.step
                  << " bytes) where Page Down would not move\n";

    TemporaryFolder folder(fs::path(output) += ".part" + std::to_string(std::random_device{}()));
    std::error_code code;
    if (!fs::create_directory(folder.path, code))
        return ReportFailure(Utf8FromPath(output) + ": " + (code ? code.message() : "cannot be made"));
    if (!WriteSheetPages(plan, dump, options.scale, options.jobs, Utf8FromPath(folder.path), error) ||
        !WriteIndex(plan,
                    FindRegions(std::span<const uint8_t>(dump.data.get(), dumpSize), FindOptions{.threads = options.jobs}),
                    options, dumpSize, folder.path, error))
        return ReportFailure(error);
    fs::rename(folder.path, output, code);
    if (code)
        return ReportFailure(Utf8FromPath(output) + ": " + code.message());
    folder.kept = true;
    return EXIT_DONE;
}

}

void AddSheetCommand(CLI::App& app)
{
    const auto options = std::make_shared<SheetOptions>();
    CLI::App* sheet = app.add_subcommand("sheet", "Write every page of a dump as PNG files, with an index.html");
    sheet->footer("Pages follow each other as Page Down steps; at widths of 617 and more, where Page Down would "
                  "not move, by one column. DIR must be new or empty. It receives page-<offset>.png for every page, "
                  "the same pictures as quarrow-cli page writes, and index.html: the pages in a grid with their "
                  "offsets, zoomable; a click shows one page large.\n\n"
                  "Examples:\n"
                  "  quarrow-cli sheet samples/demo.fls -o demo-sheet\n"
                  "  quarrow-cli sheet dump.bin --width 96 --from 10000 --to 20000 --scale 2 -o logo-pages");
    sheet->add_option("FILE", options->file, "the dump to read")->required();
    AddWidthOption(*sheet, options->view.width);
    AddLayoutOption(*sheet, options->view.layout);
    AddOffsetOption(*sheet, "--from", options->from, "the first page's offset, hexadecimal as Go to takes it (default 0)");
    AddOffsetOption(*sheet, "--to", options->to,
                    "no page starts at or after this offset, hexadecimal (default: the end of the dump)");
    AddScaleOption(*sheet, options->scale);
    sheet->add_option("--jobs", options->jobs, "pages painted and encoded at once (default: one per core)")
        ->type_name("N")
        ->check(CLI::Range(1, MAX_JOBS).description(""));
    sheet->add_option("-o,--output", options->output, "the folder to write")->required()->type_name("DIR");
    SetCommandWork(*sheet, [options] { return WriteSheet(*options); });
}
