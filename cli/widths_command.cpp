/*
 * Registers the widths subcommand and carries it out after parsing. AddWidthsCommand binds the
 * options to the fields of one shared WidthsOptions and leaves a callback that hands it to
 * PrintWidths. That loads the requested span, has SuggestWidths rank the widths for it and prints
 * one line per candidate in the order returned. A refused layout, a failed load or an offset
 * outside the dump ends the command before any candidate is printed.
 */
#include "widths_command.h"

#include "dump_input.h"
#include "exit_status.h"
#include "page_painter.h"
#include "score_output.h"
#include "usage_messages.h"
#include "view_options.h"
#include "view_state.h"
#include "width_suggestion.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

namespace {

constexpr int32_t DEFAULT_LENGTH = 4096;
constexpr int32_t DEFAULT_TOP = 5;

struct WidthsOptions {
    std::string file;
    int32_t offset = 0;
    int32_t length = DEFAULT_LENGTH;
    int32_t layout = LAYOUT_BYTE;
    int32_t top = DEFAULT_TOP;
    bool json = false;
};

int PrintWidths(const WidthsOptions& options)
{
    // Names such as row also convert to a layout number, but SuggestWidths has no widths for them,
    // so they are refused before the file is read.
    if (options.layout != LAYOUT_BYTE && options.layout != LAYOUT_PACKED)
        return ReportUsageError("widths", "--layout " + std::to_string(options.layout) +
                                              " draws nothing, so no width reads upright");
    DumpWindow window;
    std::string error;
    // Conversion keeps the low 32 bits, so FFFFFFFF arrives as -1 and the cast restores 4294967295
    // instead of a negative position.
    const uint32_t offset = static_cast<uint32_t>(options.offset);
    if (!LoadDumpWindow(options.file, offset, static_cast<uint32_t>(options.length), window, error))
        return ReportFailure(error);
    // Has to follow the load, which is what fills in window.dumpSize.
    if (const auto outside = CheckOffsetInDump("--offset", options.offset, window.dumpSize, options.file))
        return ReportFailure(*outside);
    // Borrows the window's buffer, so window must outlive the loop; the span may be shorter than
    // --length when the dump ends first.
    const std::span<const uint8_t> bytes(window.bytes.data.get(), static_cast<size_t>(window.bytes.size));
    for (const WidthCandidate& candidate : SuggestWidths(bytes, options.layout, static_cast<size_t>(options.top))) {
        if (options.json) {
            // The ordered variant keeps width before score, as the help text shows it; plain json
            // would sort the keys.
            const nlohmann::ordered_json line = {{"width", candidate.width}, {"score", RoundScore(candidate.score)}};
            PrintOutput("%s\n", line.dump().c_str());
        } else {
            PrintOutput("%5d  %.2f\n", candidate.width, candidate.score);
        }
    }
    return EXIT_DONE;
}

}

void AddWidthsCommand(CLI::App& app)
{
    // Parsing writes to these fields after this function has returned, so they live on the heap,
    // kept alive by the callback's copy of the pointer.
    const auto options = std::make_shared<WidthsOptions>();
    CLI::App* widths = app.add_subcommand("widths", "Suggest the row widths at which a span of a dump reads upright");
    widths->footer("Prints WIDTH SCORE lines, best first; a score is in [0, 1]. A width means what it means in the "
                   "viewer: cells per row, in the packed layout pixels per row (two per cell).\n\n"
                   "Examples:\n"
                   "  quarrow-cli widths samples/demo.fls --offset 20 --length 640\n"
                   "  quarrow-cli widths dump.bin --offset 0x1F000 --length 1536 --layout packed --top 3 --json");
    widths->add_option("FILE", options->file, "the dump to read")->required();
    AddOffsetOption(*widths, "--offset", options->offset,
                    "first byte of the span, hexadecimal as the viewer's Go to takes it (default 0)");
    widths->add_option("--length", options->length, "bytes of the span, cut at the end of the dump (default 4096)")
        ->type_name("N")
        ->check(WholeNumber(1, INT32_MAX));
    AddLayoutOption(*widths, options->layout);
    widths->add_option("--top", options->top, "how many widths to print (default 5)")
        ->type_name("K")
        ->check(WholeNumber(1, INT32_MAX));
    widths->add_flag("--json", options->json, "one JSON object a line: {\"width\":128,\"score\":0.91}");
    SetCommandWork(*widths, [options] { return PrintWidths(*options); });
}
