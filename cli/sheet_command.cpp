/*
 * Adds the sheet subcommand, which turns a dump into a folder of PNG pages, a map, region files
 * and an index. WriteSheet runs the steps in order: it plans the pages, writes them, finds the
 * regions, draws the map from those, and writes the index last, since that needs all the earlier
 * results. Everything goes into one TemporaryOutput folder, which is committed after the last file
 * has been written; a failure before that returns without the commit.
 */
#include "sheet_command.h"

#include "dump_input.h"
#include "exit_status.h"
#include "file_writing.h"
#include "job_count.h"
#include "region_finder.h"
#include "sheet_index.h"
#include "sheet_pages.h"
#include "sheet_plan.h"
#include "sheet_regions.h"
#include "temporary_output.h"
#include "usage_messages.h"
#include "utf8_path.h"
#include "view_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct SheetOptions {
    std::string file;
    ViewState view;
    int32_t from = 0;
    // No value means the end of the dump, which is not known until the file has been loaded.
    std::optional<int32_t> to;
    int32_t scale = 1;
    bool invert = false;
    int32_t jobs = DefaultJobs();
    std::string output;
};

// The result rests on cause alone, so MakeFileInside must fill it whenever it returns null.
bool WriteIndex(const SheetContents& contents, const TemporaryOutput& folder, std::string& error)
{
    std::string cause;
    std::FILE* file = MakeFileInside(folder.Path(), "index.html", cause);
    if (file) {
        std::ostringstream index;
        WriteSheetIndex(contents, index);
        const std::string text = index.str();
        // fwrite need not set errno, so it is cleared first, and EIO stands in if it is still 0
        // after a short write.
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), file) != text.size())
            cause = std::strerror(errno != 0 ? errno : EIO);
        // The file is closed even after a failed write. Closing can fail by itself, when buffered
        // bytes are flushed, but the first cause is the one kept.
        std::string closing;
        if (!CloseWrittenFile(file, closing) && cause.empty())
            cause = closing;
    }
    if (!cause.empty())
        error = folder.Target() + "/index.html: " + cause;
    return cause.empty();
}

int WriteSheet(const SheetOptions& options)
{
    if (const auto empty = CheckPageSpan(options.from, options.to))
        return ReportUsageError("sheet", *empty);
    DumpBuffer dump;
    std::string error;
    if (!LoadDumpFile(options.file, dump, error))
        return ReportFailure(error);
    TemporaryOutput folder;
    // The folder is created before any page is painted, so an output that cannot be created ends
    // the command early.
    if (!folder.Create(options.output, TemporaryOutput::Kind::Folder, {options.file}, error))
        return ReportFailure(error);

    const uint32_t dumpSize = static_cast<uint32_t>(dump.size);
    // Offsets sit in signed fields but count as unsigned 32-bit values, so both bounds are cast
    // before they reach PlanSheet.
    const uint32_t end = options.to ? static_cast<uint32_t>(*options.to) : dumpSize;
    SheetPlan plan = PlanSheet(options.view, static_cast<uint32_t>(options.from), end, dumpSize);
    plan.invert = options.invert;
    // This is only a note: a start outside the dump does not stop the sheet.
    if (const auto outside = CheckOffsetInDump("--from", options.from, dumpSize, options.file))
        ReportNote(*outside + "; the page is blank");
    if (plan.stepsByColumn)
        std::cerr << "quarrow-cli: note: at width " << options.view.width
                  << " a page holds no whole column, so the sheet steps by one column (" << plan.step
                  << " bytes) where Page Down would not move\n";

    const std::span<const uint8_t> bytes(dump.data.get(), dumpSize);
    // The folder's name is put in front of the error here and for the map and region files.
    // WriteIndex adds it itself, so its error is reported as it stands.
    if (!WriteSheetPages(plan, dump, options.scale, ThreadsToStart(options.jobs, plan.offsets.size()), folder.Path(),
                         error))
        return ReportFailure(folder.Target() + "/" + error);
    // The regions and the map are made from the whole dump, even when --from and --to narrow the
    // pages.
    const std::vector<FoundRegion> regions =
        FindRegions(bytes, FindOptions{.threads = ThreadsToStart(options.jobs, bytes.size())});
    const DumpMap map = DrawDumpMap(bytes, regions, ThreadsToStart(options.jobs, bytes.size()));
    if (!WritePngInside(folder.Path(), "map.png", map.Rows(), 1, error) ||
        !WriteRegionFiles(regions, dump, folder.Path(), error))
        return ReportFailure(folder.Target() + "/" + error);
    const SheetContents contents{plan, regions, map, Utf8FromPath(PathFromUtf8(options.file).filename()), dumpSize,
                                options.scale};
    if (!WriteIndex(contents, folder, error) || !folder.Commit(error))
        return ReportFailure(error);
    return EXIT_DONE;
}

}

void AddSheetCommand(CLI::App& app)
{
    // The parser keeps references to these fields and the work lambda keeps the pointer, so the
    // options last beyond this function.
    const auto options = std::make_shared<SheetOptions>();
    CLI::App* sheet = app.add_subcommand("sheet", "Write every page of a dump as PNG files, with an index.html");
    sheet->footer("Pages follow each other as Page Down steps; at widths of 617 and more, where Page Down would "
                  "not move, by one column. In byte-msb, row and row-lsb a page steps by the bytes of the whole "
                  "columns it shows. DIR must be new or empty. It receives page-<offset>.png for every page, "
                  "the same pictures as quarrow-cli page writes; map.png, the whole dump shaded by what its bytes "
                  "look like; for each region find reports, its picture and its page at its own width; and "
                  "index.html: the map, the regions, and the pages in a grid with their offsets, zoomable from "
                  "a size that fits them all in the window up to 8x; a click shows one page large.\n\n"
                  "Examples:\n"
                  "  quarrow-cli sheet samples/demo.fls -o demo-sheet\n"
                  "  quarrow-cli sheet dump.bin --width 96 --from 10000 --to 20000 --scale 2 -o logo-pages");
    sheet->add_option("FILE", options->file, "the dump to read")->required();
    AddWidthOption(*sheet, options->view.width);
    AddLayoutOption(*sheet, options->view.layout);
    AddOffsetOption(*sheet, "--from", options->from, "the first page's offset, hexadecimal as Go to takes it (default 0)");
    AddOffsetOption(*sheet, "--to", options->to,
                    "no page starts at or after this offset, hexadecimal; above --from (default: the end of the dump)");
    AddScaleOption(*sheet, options->scale);
    AddInvertFlag(*sheet, options->invert);
    AddJobsOption(*sheet, options->jobs, "pages painted and encoded at once (default: one per core)");
    sheet->add_option("-o,--output", options->output, "the folder to write")->required()->type_name("DIR");
    SetCommandWork(*sheet, [options] { return WriteSheet(*options); });
}
