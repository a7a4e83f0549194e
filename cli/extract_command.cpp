/*
 * Writes one region of a dump as a picture, C array or font, or all the regions found into a
 * folder. The callback set at the end picks ExtractRegion or ExtractFound once the options are
 * parsed. Both pass the dump's bytes to WriteFont or WritePicture, which encode the content and
 * hand it to a ContentTarget, so the encoders need not know whether it ends up in a single file or
 * inside the folder. What the command line alone can decide is checked before the dump is read.
 */
#include "extract_command.h"

#include "dump_input.h"
#include "exit_status.h"
#include "font_files.h"
#include "glyph_font.h"
#include "job_count.h"
#include "layout.h"
#include "output_file.h"
#include "picture_files.h"
#include "region_finder.h"
#include "region_edit.h"
#include "region_options.h"
#include "score_output.h"
#include "utf8_path.h"
#include "view_options.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace {

// Filled while the command line is parsed and only read afterwards. The initial values are the
// defaults of options not given; an empty glyph means that no --glyph was given, which also
// decides what png means.
struct ExtractOptions {
    RegionOptions region;
    int32_t length = 0;
    std::string output;
    std::string format;
    bool art = false;
    std::optional<GlyphSize> glyph;
    int32_t firstCode = 32;
    GlyphOrder order = GlyphOrder::Bands;
    bool found = false;
    int32_t jobs = DefaultJobs();
};

// 16384 x 16384 pixels, the bits of a 32 MiB region: a picture of a whole large dump is no picture
// anybody looks at, and would take a byte a pixel.
constexpr int64_t MAX_PICTURE_PIXELS = int64_t{1} << 28;

// Both --format and the file's extension are held against this list. A name added here also needs
// a branch of its own below, since WritePicture treats whatever is neither png, pbm nor xbm as a C
// array.
constexpr std::array<std::string_view, 7> FORMATS = {"png", "pbm", "xbm", "c", "h", "bdf", "psf"};

// --format wins over the extension. Otherwise "Logo.PNG" gives "png", and a name without an
// extension gives an empty string, which ExtractRegion turns into a usage error.
std::string FormatOf(const ExtractOptions& options)
{
    if (!options.format.empty())
        return options.format;
    std::string extension = Utf8FromPath(PathFromUtf8(options.output).extension());
    if (!extension.empty())
        extension.erase(0, 1);
    // The parameter is an unsigned char because tolower is undefined for negative values, which a
    // plain char can hold in a UTF-8 name.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// png can be either: a glyph table when --glyph was given, a picture otherwise. The font formats
// are fonts even without --glyph and then take a default glyph size.
bool IsFontFormat(const std::string& format, const ExtractOptions& options)
{
    return format == "bdf" || format == "psf" || (format == "png" && options.glyph);
}

// ReportFailure returns the status of a failed file, so its result is dropped here in favour of
// EXIT_USAGE.
int UsageError(const std::string& message)
{
    ReportFailure(message);
    return EXIT_USAGE;
}

// Where a format's content goes: a file of its own, or one inside the folder of --found.
using ContentTarget = std::function<bool(const ContentWriter&, std::string&)>;

// Cuts the glyphs once and writes them as a glyph table for png, as BDF for bdf and as PSF for
// anything else. The family name goes into BDF only. The png writer refers to a local table, so
// target has to call it before it returns.
bool WriteFont(std::span<const uint8_t> dump, const FontSource& source, int32_t firstCode, const std::string& format,
               const std::string& family, const ContentTarget& target, std::string& error)
{
    const Font font = CutGlyphs(dump, source, firstCode);
    if (format == "png") {
        const BitRows table = GlyphTablePicture(font);
        return target([&table](std::FILE* out, std::string& cause) { return EncodePng(table, 1, out, cause); }, error);
    }
    const std::string file = format == "bdf" ? BdfFile(font, family) : PsfFile(font);
    return target(BytesWriter(file), error);
}

// The region must lie inside the dump, as subspan does not check its bounds; ExtractRegion makes
// sure of that first. As in WriteFont, the writer refers to locals and must run before target
// returns.
bool WritePicture(std::span<const uint8_t> dump, const RegionShape& shape, const ExtractOptions& options,
                  const std::string& format, const std::string& name, const ContentTarget& target, std::string& error)
{
    const RegionPicture picture = ExtractedPicture(dump, shape, options.region.invert);
    if (format == "png") {
        const BitRows rows = PictureRows(picture);
        return target([&rows](std::FILE* out, std::string& cause) { return EncodePng(rows, 1, out, cause); }, error);
    }
    std::string file;
    if (format == "pbm") {
        file = PbmFile(picture);
    } else if (format == "xbm") {
        file = XbmFile(picture, name);
    } else {
        // The array holds the region's bytes as stored, so --invert does not change them; it shows
        // only in the picture that --art adds. Format c and h differ just in the last argument.
        const ArraySource source{Utf8FromPath(PathFromUtf8(options.region.file).filename()), shape.offset,
                                 shape.width, RegionLayoutName(shape.layout)};
        file = CArrayFile(dump.subspan(static_cast<size_t>(shape.offset), static_cast<size_t>(shape.length)), source,
                          name, options.art ? &picture : nullptr, format == "h");
    }
    return target(BytesWriter(file), error);
}

// The order of the checks decides the exit status. Format, glyph size and picture size follow from
// the options alone and end with EXIT_USAGE before any file is opened. Whether the region fits the
// dump is known only after loading, so those failures end with EXIT_FILE_FAILED.
int ExtractRegion(const ExtractOptions& options)
{
    const std::string format = FormatOf(options);
    if (std::find(FORMATS.begin(), FORMATS.end(), format) == FORMATS.end())
        return UsageError(options.output + ": " +
                          (format.empty() ? std::string("has no extension") : "." + format + " is not a format extract writes") +
                          "; name it .png, .pbm, .xbm, .c, .h, .bdf or .psf, or give --format");
    // Without --glyph the size comes from a made-up font region that carries just the width and
    // the layout; its offset, length and score are left at 0. The source is built for pictures
    // too, but used only when isFont holds.
    const FontSource font{options.region.Offset(), options.length, options.region.layout,
                          options.glyph ? *options.glyph
                                        : FoundGlyphSize({0, 0, options.region.width, options.region.layout,
                                                          RegionKind::Font, 0}),
                          options.order, options.region.invert};
    const bool isFont = IsFontFormat(format, options);
    if (isFont) {
        const int64_t glyphBytes = GlyphBytes(font.layout, font.size);
        const std::string size = std::to_string(font.size.width) + "x" + std::to_string(font.size.height);
        // Only whole glyphs are cut. If a glyph takes 16 bytes, a length of 640 passes as 40
        // glyphs, while 648 would leave half a glyph over and is refused.
        if (options.length % glyphBytes != 0)
            return UsageError("a glyph of " + size + " takes " + std::to_string(glyphBytes) + " bytes in the " +
                              RegionLayoutName(font.layout) + " layout, which does not divide the region's " +
                              std::to_string(options.length) + " bytes");
        if (format == "psf" && font.size.width > MAX_PSF_GLYPH_WIDTH)
            return UsageError("PSF holds glyphs up to " + std::to_string(MAX_PSF_GLYPH_WIDTH) +
                              " pixels wide, not " + size);
    }
    const RegionShape shape{options.region.Offset(), options.length, options.region.width, options.region.layout};
    // Each byte holds eight pixels, and whole rows of cells are counted. With 64 bytes a row of
    // cells, a row has 512 pixels, so 524288 rows reach the limit exactly and pass, and one more
    // is refused. Fonts are exempt from the limit.
    if (const int64_t pixels = RegionRows(shape) * RowBytes(*FindCellLayout(shape.layout), shape.width) * 8;
        !isFont && pixels > MAX_PICTURE_PIXELS)
        return UsageError("the region's rows of cells at width " + std::to_string(shape.width) + " hold " +
                          std::to_string(pixels) + " pixels, more than a picture of " +
                          std::to_string(MAX_PICTURE_PIXELS) + "; take a shorter region or a narrower width");
    DumpBuffer dump;
    std::string error;
    if (!LoadDumpFile(options.region.file, dump, error))
        return ReportFailure(error);
    const std::span<const uint8_t> bytes(dump.data.get(), static_cast<size_t>(dump.size));
    if (const auto outside = CheckOffsetInDump("--offset", options.region.offset, dump.size, options.region.file))
        return ReportFailure(*outside);
    // The offset has been checked by now; this looks at the region's end, which the length can
    // still push past the last byte.
    if (const std::string past = RegionPastEnd(options.region.file, options.region.Offset(), options.length, bytes.size());
        !past.empty())
        return ReportFailure(past);
    const ContentTarget target = [&options](const ContentWriter& write, std::string& writeError) {
        return WriteOutputFile(options.output, {options.region.file}, write, writeError);
    };
    // One name serves as the BDF family and as the identifier in XBM and C output.
    const std::string name = IdentifierOf(options.output);
    const bool written = isFont ? WriteFont(bytes, font, options.firstCode, format, name, target, error)
                                : WritePicture(bytes, shape, options, format, name, target, error);
    return written ? EXIT_DONE : ReportFailure(error);
}

// The offset is padded to eight hexadecimal digits, so that names of one kind sort in the order of
// the dump: a region at 36864 has 00009000 in its name.
std::string FoundFileName(const FoundRegion& region, const char* extension)
{
    char name[40];
    std::snprintf(name, sizeof name, "%s-%08X.%s", RegionKindName(region.kind), static_cast<unsigned>(region.offset),
                  extension);
    return name;
}

// The folder is created before the search, so that an output that cannot be created is reported
// without waiting for it. Each region's files are written as the loop goes, regions.json follows,
// and Commit comes last, once everything inside is written. The first failure ends the command
// before Commit.
int ExtractFound(const ExtractOptions& options)
{
    DumpBuffer dump;
    std::string error;
    if (!LoadDumpFile(options.region.file, dump, error))
        return ReportFailure(error);
    const std::span<const uint8_t> bytes(dump.data.get(), static_cast<size_t>(dump.size));
    TemporaryOutput folder;
    if (!folder.Create(options.output, TemporaryOutput::Kind::Folder, {options.region.file}, error))
        return ReportFailure(error);
    const std::vector<FoundRegion> regions =
        FindRegions(bytes, FindOptions{.threads = ThreadsToStart(options.jobs, bytes.size())});
    // Makes a ContentTarget for one file of the folder. The name is copied because the returned
    // function outlives the parameter; the folder is held by reference and must outlive both.
    const auto inside = [&folder](const std::string& name) {
        return [&folder, name](const ContentWriter& write, std::string& writeError) {
            return WriteFileInside(folder, name, write, writeError);
        };
    };
    // The list is put together by hand to get one region a line. No regions give "[]", and two
    // give an opening bracket, two lines with a comma between them, and a closing bracket on its
    // own line.
    std::string list = "[";
    for (const FoundRegion& region : regions) {
        nlohmann::ordered_json entry = {{"offset", region.offset},         {"length", region.length},
                                        {"width", region.width},           {"layout", LayoutName(region.layout)},
                                        {"kind", RegionKindName(region.kind)}, {"score", RoundScore(region.score)}};
        // A font length above zero is what selects the font branch. A font region for which
        // FoundFontOf returns length 0 is written as a picture instead, so no found region is
        // skipped.
        const FontSource font = region.kind == RegionKind::Font ? FoundFontOf(bytes, region) : FontSource{};
        bool written = true;
        if (font.length > 0) {
            const std::string bdf = FoundFileName(region, "bdf"), table = FoundFileName(region, "png");
            // The two names differ in their extension only, which pairs the font with its table.
            // If the BDF fails, the table is not tried, and error keeps the first cause.
            written = WriteFont(bytes, font, options.firstCode, "bdf", IdentifierOf(bdf), inside(bdf), error) &&
                      WriteFont(bytes, font, options.firstCode, "png", "", inside(table), error);
            entry["glyph"] = std::to_string(font.size.width) + "x" + std::to_string(font.size.height);
            // The glyphs may start at another byte than the region, so their offset is listed
            // apart from the region's own. Picture entries have neither this key nor "glyph".
            entry["glyphs_from"] = font.offset;
            entry["files"] = {bdf, table};
        } else {
            const std::string png = FoundFileName(region, "png");
            // The options passed on carry only defaults for --invert and --art, since both are
            // refused together with --found.
            written = WritePicture(bytes, {region.offset, region.length, region.width, region.layout}, options, "png",
                                   "", inside(png), error);
            entry["files"] = {png};
        }
        if (!written)
            return ReportFailure(error);
        list += (list.size() > 1 ? ",\n" : "\n") + entry.dump();
    }
    list += regions.empty() ? "]\n" : "\n]\n";
    if (!WriteFileInside(folder, "regions.json", BytesWriter(list), error) || !folder.Commit(error))
        return ReportFailure(error);
    return EXIT_DONE;
}

}

void AddExtractCommand(CLI::App& app)
{
    // The callbacks below run during the parse, long after this function has returned. The ones
    // that need the options hold a copy of this pointer, which keeps them alive until then.
    const auto options = std::make_shared<ExtractOptions>();
    CLI::App* extract =
        app.add_subcommand("extract", "Write a region of a dump as a picture, a C array or a font");
    extract->footer(
        "The format follows OUT's extension, or --format: png, pbm (raw), xbm (set bits as the foreground) and c or h "
        "(the bytes as stored, as a C array) write the region drawn upright at its own size, set bits black; bdf, "
        "psf (PSF2, glyphs up to 32 wide) and png with --glyph write a font, glyph after glyph from the offset on. "
        "Without --glyph a font's glyphs are as find reports them: 16 a row, a cell high; or stacked down one "
        "column, two bands high, at widths below 24. With --found, every region find reports goes into the new "
        "folder DIR, pictures as PNG, fonts as BDF and a glyph table, listed in DIR/regions.json; a font stacked "
        "down one column is taken as tall as the bands, 2 to 4, and from the byte, at which its glyphs' blank rows "
        "line up.\n\n"
        "Examples:\n"
        "  quarrow-cli extract samples/demo.fls --offset 20 --length 640 --width 64 -o letters.png\n"
        "  quarrow-cli extract samples/demo.fls --offset 20 --length 640 --width 64 --art -o letters.h\n"
        "  quarrow-cli extract dump.bin --offset 9000 --length 4096 --glyph 8x16 --first-code 0 -o font.bdf\n"
        "  quarrow-cli extract dump.bin --found -o dump-regions");
    AddRegionOptions(*extract, options->region, "the dump to read");
    extract->add_option("--length", options->length, "the region's length in bytes")
        ->type_name("N")
        ->check(WholeNumber(1, INT32_MAX));
    extract->add_option("-o,--output", options->output, "the file to write (the folder, with --found)")
        ->required()
        ->type_name("OUT");
    // The check compares case as it stands, so "--format PNG" is refused although the extension
    // .PNG is accepted. FormatOf can therefore return this value without lowering it.
    extract->add_option("--format", options->format, "the format, whatever OUT's extension")
        ->type_name("FORMAT")
        ->check(CLI::IsMember(std::vector<std::string>(FORMATS.begin(), FORMATS.end())).description(""));
    extract->add_flag("--art", options->art, "C and H: the picture drawn in a comment after the array, # set");
    extract
        ->add_option_function<std::string>(
            "--glyph",
            [options](const std::string& text) {
                // This runs while the options are parsed, before the command's work, and the
                // exception ends the parse as a usage error.
                options->glyph = ParseGlyphSize(text);
                if (!options->glyph)
                    throw CLI::ValidationError("--glyph", "\"" + text + "\" is not WxH, each from 1 to 256");
            },
            "the glyphs' size in pixels, such as 8x16: write a font")
        ->type_name("WxH");
    extract->add_option("--first-code", options->firstCode, "the code of the first glyph (default 32)")
        ->type_name("N")
        ->check(WholeNumber(0, 0x10FFFF));
    extract
        ->add_option_function<std::string>(
            "--glyph-order",
            [options](const std::string& text) {
                // The IsMember check below leaves just two possible texts, so whatever is not
                // "column" is "band".
                options->order = text == "column" ? GlyphOrder::Columns : GlyphOrder::Bands;
            },
            "band: a glyph taller than a cell is stored band after band, as it reads upright (default); column: the "
            "cells of each column together, top to bottom")
        ->type_name("band|column")
        ->check(CLI::IsMember({"band", "column"}).description(""));
    extract->add_flag("--found", options->found, "write every region find reports into the folder OUT");
    AddJobsOption(*extract, options->jobs, "with --found: threads to search with (default: one per core)");
    // Rules that span several options wait until here, when all of them have been parsed.
    SetCommandWork(*extract, [options, extract] {
        if (options->found) {
            // Counting uses rather than comparing values also catches an option given with its
            // default value. Each name must be an option of extract, as count throws for an
            // unknown one. --first-code is not refused, because ExtractFound numbers the glyphs of
            // its fonts with it.
            for (const char* name : {"--offset", "--length", "--width", "--layout", "--invert", "--format", "--art",
                                     "--glyph", "--glyph-order"})
                if (extract->count(name) > 0)
                    return UsageError(std::string("--found takes the regions find reports, not ") + name +
                                      " (see quarrow-cli extract --help)");
            return ExtractFound(*options);
        }
        // --length cannot be marked as required, since --found does without it.
        if (extract->count("--length") == 0)
            return UsageError("extract needs --length, or --found (see quarrow-cli extract --help)");
        return ExtractRegion(*options);
    });
}
