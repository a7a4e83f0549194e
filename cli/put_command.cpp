/*
 * Adds the put subcommand and does its work. The parsed options fill a PutOptions, which
 * PutPicture takes along a fixed path: create the outputs, read picture and dump, work out the
 * region the picture covers, check that it fits, compute the edited bytes, and only then write the
 * copy and any patches and print the changed ranges. The edit is made in the dump's buffer in
 * memory, and the patches are built from that buffer afterwards.
 */
#include "put_command.h"

#include "dump_input.h"
#include "exit_status.h"
#include "layout.h"
#include "output_file.h"
#include "patch_files.h"
#include "picture_reader.h"
#include "region_edit.h"
#include "region_options.h"
#include "utf8_path.h"
#include "view_options.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <span>

namespace {

// The parser writes into these fields by reference, so the object must outlive AddPutCommand. An
// empty ips or ihex means that output was not asked for, and PutPicture tests for just that.
struct PutOptions {
    RegionOptions region;
    std::string picture;
    bool threshold = false;
    std::string output;
    bool json = false;
    std::string ips;
    std::string ihex;
    // A 32-bit address held in a signed field: 0xFFFFFFF0 is stored as -16, and each use casts it
    // back to uint32_t first.
    int32_t base = 0;
};

// The picture's size against the region's; empty when it fits, else the line that says how not.
std::string SizeMismatch(const PutOptions& options, const RegionPicture& picture, const RegionShape& shape,
                         size_t dumpSize)
{
    const CellLayout& layout = *FindCellLayout(shape.layout);
    const int64_t rowPixels = CellsPerRow(layout, shape.width) * layout.cellWidth;
    const std::string size = options.picture + " is " + std::to_string(picture.width) + " x " +
                             std::to_string(picture.height) + " pixels";
    // EditedRegion would run a wider picture into the next row of pixels, so the widths must be
    // equal. The height needs no test of its own, as the region's length was worked out from it.
    if (picture.width != rowPixels)
        return size + ", but a row at width " + std::to_string(shape.width) + " in the " + RegionLayoutName(shape.layout) +
               " layout is " + std::to_string(rowPixels) + " pixels";
    // The end is exclusive, so a region that stops exactly at the dump's last byte still fits.
    if (shape.offset + shape.length > static_cast<int64_t>(dumpSize))
        return size + ": its rows take " + std::to_string(shape.length) + " bytes from " + OffsetText(shape.offset) +
               ", past the end of " + options.region.file + " (" + std::to_string(dumpSize) + " bytes)";
    return {};
}

void PrintRanges(const std::vector<ChangedRange>& ranges, bool json)
{
    if (ranges.empty()) {
        std::fprintf(stderr, "quarrow-cli: note: no byte changed\n");
        return;
    }
    if (!json)
        PrintOutput("%-9s %10s\n", "offset", "length");
    // Plain nlohmann::json sorts its keys and would put length first; ordered_json keeps offset in
    // front. JSON offsets are plain numbers, while the text list uses OffsetText.
    for (const ChangedRange& range : ranges)
        if (json)
            PrintOutput("%s\n", nlohmann::ordered_json({{"offset", range.offset}, {"length", range.length}}).dump().c_str());
        else
            PrintOutput("%-9s %10lld\n", OffsetText(range.offset).c_str(), static_cast<long long>(range.length));
}

// The option whose output is the same name as an earlier one's, or nothing.
std::string RepeatedOutput(const PutOptions& options)
{
    const std::pair<const char*, const std::string*> outputs[] = {
        {"-o", &options.output}, {"--ips", &options.ips}, {"--ihex", &options.ihex}};
    std::error_code ignored;
    // The outputs need not exist yet, hence weakly_canonical, which resolves the part of the path
    // that does. This way out.bin and ./out.bin compare equal.
    const auto place = [&ignored](const std::string& path) {
        return std::filesystem::weakly_canonical(std::filesystem::absolute(PathFromUtf8(path), ignored), ignored);
    };
    for (size_t i = 1; i < std::size(outputs); ++i)
        for (size_t j = 0; j < i; ++j)
            if (!outputs[i].second->empty() && !outputs[j].second->empty() &&
                place(*outputs[i].second) == place(*outputs[j].second))
                return std::string(outputs[i].first) + " names the file that " + outputs[j].first + " writes";
    return {};
}

int PutPicture(const PutOptions& options)
{
    if (const std::string repeated = RepeatedOutput(options); !repeated.empty()) {
        ReportFailure(repeated + "; give each output a name of its own");
        return EXIT_USAGE;
    }
    // Every output is checked before anything is read.
    std::string error;
    TemporaryOutput copyOutput, ipsOutput, hexOutput;
    const std::vector<std::string> inputs = {options.region.file, options.picture};
    if (!copyOutput.Create(options.output, TemporaryOutput::Kind::File, inputs, error) ||
        (!options.ips.empty() && !ipsOutput.Create(options.ips, TemporaryOutput::Kind::File, inputs, error)) ||
        (!options.ihex.empty() && !hexOutput.Create(options.ihex, TemporaryOutput::Kind::File, inputs, error)))
        return ReportFailure(error);
    RegionPicture picture;
    if (!ReadPicture(options.picture, options.threshold, picture, error))
        return ReportFailure(error);
    DumpBuffer dump;
    if (!LoadDumpFile(options.region.file, dump, error))
        return ReportFailure(error);
    const std::span<uint8_t> bytes(dump.data.get(), static_cast<size_t>(dump.size));

    // The dereference relies on a known layout: --layout refuses names it does not know, and the
    // default is 0.
    const CellLayout& layout = *FindCellLayout(options.region.layout);
    // Rounded up, so a picture that ends inside a cell takes the whole row of cells: 20 pixels at
    // a cell height of 8 give (20 + 7) / 8 = 3 rows.
    const int64_t rows = (picture.height + layout.cellHeight - 1) / layout.cellHeight;
    const RegionShape shape{options.region.Offset(), rows * RowBytes(layout, options.region.width), options.region.width,
                            options.region.layout};
    // This comes ahead of SizeMismatch so that an offset outside the dump gets a message of its
    // own.
    if (const auto outside = CheckOffsetInDump("--offset", options.region.offset, dump.size, options.region.file))
        return ReportFailure(*outside);
    if (const std::string mismatch = SizeMismatch(options, picture, shape, bytes.size()); !mismatch.empty())
        return ReportFailure(mismatch);

    const std::span<uint8_t> region = bytes.subspan(static_cast<size_t>(shape.offset), static_cast<size_t>(shape.length));
    // EditedRegion works on a copy, so region still holds the old bytes when ChangedRanges
    // compares the two. Copying stored back first would leave no difference to find. shape.offset
    // turns positions in the region into offsets in the dump.
    const std::vector<uint8_t> stored = EditedRegion(bytes, shape, picture, options.region.invert);
    const std::vector<ChangedRange> ranges = ChangedRanges(region, stored, shape.offset);
    std::copy(stored.begin(), stored.end(), region.begin());

    // Only the last range is tested, which relies on the ranges coming in rising order.
    if (!options.ips.empty() && !ranges.empty() && ranges.back().offset + ranges.back().length > IPS_ADDRESS_LIMIT)
        return ReportFailure("the change at " + OffsetText(ranges.back().offset) +
                             " lies past 16 MiB, where IPS patches cannot reach; leave out --ips");
    // The sum is made in 64 bits so that it does not wrap at 32. With base 0xFFFFFFF0, a change of
    // 8 bytes at offset 8 ends at exactly 2^32 and passes; 9 bytes do not.
    if (!options.ihex.empty() && !ranges.empty() &&
        uint64_t{static_cast<uint32_t>(options.base)} + ranges.back().offset + ranges.back().length > (uint64_t{1} << 32))
        return ReportFailure("--base " + OffsetText(static_cast<uint32_t>(options.base)) +
                             " puts the change past the 32-bit addresses of Intel HEX");
    // A view of the dump's own buffer, which already holds the edit, so dump must live until
    // copyOutput is written.
    const std::string_view copy(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string patch = options.ips.empty() ? "" : IpsPatch(ranges, bytes);
    const std::string hex = options.ihex.empty() ? "" : IntelHex(ranges, bytes, static_cast<uint32_t>(options.base));
    // No Commit runs until every requested output has been written, so a write that fails leaves
    // all of them uncommitted.
    if (!WriteOutputContent(copyOutput, BytesWriter(copy), error) ||
        (!options.ips.empty() && !WriteOutputContent(ipsOutput, BytesWriter(patch), error)) ||
        (!options.ihex.empty() && !WriteOutputContent(hexOutput, BytesWriter(hex), error)) ||
        !copyOutput.Commit(error) || (!options.ips.empty() && !ipsOutput.Commit(error)) ||
        (!options.ihex.empty() && !hexOutput.Commit(error)))
        return ReportFailure(error);
    PrintRanges(ranges, options.json);
    return EXIT_DONE;
}

}

void AddPutCommand(CLI::App& app)
{
    // Shared ownership keeps the options alive after this function returns: CLI11 holds references
    // to their fields, and the work lambda below holds the pointer.
    const auto options = std::make_shared<PutOptions>();
    CLI::App* put = app.add_subcommand("put", "Write a copy of a dump with a picture laid into a region of it");
    put->footer("The picture (PNG or PBM, black the set bits) is stored in the region's layout from the offset on, and "
                "the copy is written to NEW; every other byte stays as it was, as do the bits of a last row of cells "
                "below the picture. Its width must be the region's row in pixels, as extract writes it, and its rows "
                "must end within the dump. FILE itself is never written. The changed byte ranges are printed.\n\n"
                "Examples:\n"
                "  quarrow-cli put samples/demo.fls --offset 20 --width 64 --from samples/demo-letters.pbm -o demo-new.fls\n"
                "  quarrow-cli put dump.bin --offset 20 --width 64 --from samples/demo-letters.pbm -o dump-new.bin --ips "
                "letters.ips --ihex letters.hex --base 0x8000000");
    AddRegionOptions(*put, options->region, "the dump to copy");
    put->add_option("--from", options->picture, "the picture to put, PNG or PBM")->required()->type_name("PICTURE");
    put->add_flag("--threshold", options->threshold,
                  "read a picture that is not black and white: pixels darker than 50 % become set bits");
    put->add_option("-o,--output", options->output, "the copy to write")->required()->type_name("NEW");
    put->add_flag("--json", options->json, "the changed ranges one JSON object a line: {\"offset\": 32, \"length\": 64}");
    put->add_option("--ips", options->ips, "also write the change as an IPS patch (offsets below 16 MiB)")
        ->type_name("PATCH");
    CLI::Option* ihex =
        put->add_option("--ihex", options->ihex, "also write the changed bytes as Intel HEX")->type_name("OUT.hex");
    AddOffsetOption(*put, "--base", options->base,
                    "with --ihex: the flash address of the dump's first byte, hexadecimal as Go to takes it "
                    "(default 0)")
        ->needs(ihex);
    SetCommandWork(*put, [options] { return PutPicture(*options); });
}
