/*
 * Defines the options that describe a region and the texts that name one in messages.
 * AddRegionOptions binds them to the caller's RegionOptions by reference, so that object must live
 * until the command line has been parsed.
 */
#include "region_options.h"

#include "layout.h"
#include "page_painter.h"
#include "view_options.h"

void AddRegionOptions(CLI::App& command, RegionOptions& options, const std::string& fileHelp)
{
    command.add_option("FILE", options.file, fileHelp)->required();
    AddOffsetOption(command, "--offset", options.offset,
                    "the region's first byte, hexadecimal as the viewer's Go to takes it (default 0)");
    AddWidthOption(command, options.width);
    command
        .add_option_function<std::string>(
            "--layout",
            [&options](const std::string& text) {
                // A name LayoutByName does not know ends the parse with the list of accepted
                // names, and options.layout keeps its value.
                const std::optional<int32_t> layout = LayoutByName(text);
                if (!layout)
                    throw CLI::ValidationError("--layout", "\"" + text +
                                                               "\" is not byte, packed, byte-msb, row or row-lsb");
                options.layout = *layout;
            },
            "how bytes become pixels: byte, packed, byte-msb, row or row-lsb (default byte)")
        ->type_name("LAYOUT");
    command.add_flag("--invert", options.invert, "pictures are drawn in clear bits, set bits are the background");
}

std::string RegionLayoutName(int32_t layout)
{
    return std::string(FindCellLayout(layout)->name);
}

std::string RegionPastEnd(const std::string& file, int64_t offset, int64_t length, size_t dumpSize)
{
    // 64 bytes from offset 96 end at 160, so they fit a dump of 160 bytes but not one of 159.
    if (offset + length <= static_cast<int64_t>(dumpSize))
        return {};
    char at[16];
    // The cast keeps the low 32 bits, so an offset above 0x7FFFFFFF is passed on as a negative
    // number.
    FormatOffsetText(static_cast<int32_t>(offset), at, sizeof at);
    return "the region of " + std::to_string(length) + " bytes from " + at + " runs past the end of " + file + " (" +
           std::to_string(dumpSize) + " bytes)";
}
