#include "page_command.h"

#include "dump_input.h"
#include "exit_status.h"
#include "one_bit_picture.h"
#include "png_writer.h"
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
    DumpBuffer dump;
    std::string error;
    if (!LoadDumpFile(options.file, dump, error))
        return ReportFailure(error);
    OneBitPicture picture;
    PaintPicture(options.view, dump, options.invert, picture);
    if (!WritePng(picture, options.scale, options.output, error))
        return ReportFailure(error);
    return EXIT_DONE;
}

}

void AddPageCommand(CLI::App& app)
{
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
