/*
 * Registers the page subcommand and carries it out. Parsed options land in one shared PageOptions;
 * WritePage then loads the part of the dump the page needs, paints it into a one-bit picture and
 * encodes that into a temporary output. Every failing step returns through ReportFailure, so
 * Commit is reached only once the whole PNG has been encoded.
 */
#include "page_command.h"

#include "dump_input.h"
#include "exit_status.h"
#include "one_bit_picture.h"
#include "png_writer.h"
#include "temporary_output.h"
#include "view_options.h"

#include <memory>
#include <string>

namespace {

struct PageOptions {
    std::string file;
    ViewState view;
    int32_t scale = 1;
    bool invert = false;
    std::string output;
};

int WritePage(const PageOptions& options)
{
    // Only the bytes the page shows are read; the painter sees them from offset 0 with the dump's
    // end where it lies.
    DumpWindow window;
    std::string error;
    const uint32_t offset = static_cast<uint32_t>(options.view.offset);
    if (!LoadDumpWindow(options.file, offset, PageSpan(options.view), window, error))
        return ReportFailure(error);
    // An offset outside the dump is a note and no failure: a blank page is still written and the
    // command returns EXIT_DONE.
    if (const auto outside = CheckOffsetInDump("--offset", options.view.offset, window.dumpSize, options.file))
        ReportNote(*outside + "; the page is blank");
    // The window's first byte is already the page's first byte, so the copied view must start at
    // 0. With --offset 7BC0, window byte 0 is dump byte 0x7BC0, and keeping the offset would apply
    // it twice.
    ViewState view = options.view;
    view.offset = 0;
    OneBitPicture picture;
    PaintPicture(view, window.bytes, options.invert, picture);
    TemporaryOutput output;
    if (!output.Create(options.output, TemporaryOutput::Kind::File, {options.file}, error))
        return ReportFailure(error);
    // The encoder's error names no file, so the target is put in front here.
    if (!EncodePng(picture, options.scale, output.Stream(), error))
        return ReportFailure(options.output + ": " + error);
    if (!output.Commit(error))
        return ReportFailure(error);
    return EXIT_DONE;
}

}
void AddPageCommand(CLI::App& app)
{
    // The parser fills these fields, and the work runs, after this function has returned. The
    // lambda's copy of the pointer keeps the options alive until then.
    const auto options = std::make_shared<PageOptions>();
    CLI::App* page = app.add_subcommand("page", "Write one page as the viewer's window shows it, as a PNG");
    page->footer("The picture is the window's area above the status line, 684 x 444 pixels: white background, "
                 "one black pixel per set bit, or the other way round with --invert.\n\n"
                 "Examples:\n"
                 "  quarrow-cli page samples/demo.fls -o demo.png\n"
                 "  quarrow-cli page dump.bin --offset 7BC0 --width 96 --scale 3 -o logo.png\n"
                 "  quarrow-cli page dump.bin --layout packed --offset 0x1F000 -o packed.png\n"
                 "  quarrow-cli page font.bin --layout row --width 1 --invert -o font.png");
    page->add_option("FILE", options->file, "the dump to read")->required();
    AddOffsetOption(*page, "--offset", options->view.offset,
                    "first byte of the page, hexadecimal as the viewer's Go to takes it (default 0)");
    AddWidthOption(*page, options->view.width);
    AddLayoutOption(*page, options->view.layout);
    AddScaleOption(*page, options->scale);
    AddInvertFlag(*page, options->invert);
    page->add_option("-o,--output", options->output, "the PNG file to write")->required()->type_name("OUT.png");
    SetCommandWork(*page, [options] { return WritePage(*options); });
}
