/*
 * Builds the command tree without parsing anything. The root app gets its own settings first, then
 * each Add function hangs one subcommand on it, with its options and its work. The caller owns the
 * app that comes back, and it is parsing that app that runs a command.
 */
#include "cli_app.h"

#include "extract_command.h"
#include "find_command.h"
#include "page_command.h"
#include "put_command.h"
#include "sheet_command.h"
#include "widths_command.h"

std::unique_ptr<CLI::App> MakeCliApp()
{
    auto app = std::make_unique<CLI::App>(
        "quarrow-cli: the viewer's pages of a dump as PNG files, and where its pictures and fonts are",
        "quarrow-cli");
    app->set_version_flag("--version", "quarrow-cli " QUARROW_VERSION);
    // Options start with a dash on every system, so that a path may start with a slash.
    app->allow_windows_style_options(false);
    // Exactly one command a call: none at all makes the parse throw.
    app->require_subcommand(1);
    app->footer("Examples:\n"
                "  quarrow-cli page samples/demo.fls -o demo.png\n"
                "  quarrow-cli page dump.bin --offset 7BC0 --width 96 --scale 3 -o logo.png\n"
                "  quarrow-cli sheet samples/demo.fls -o demo-sheet   # then open demo-sheet/index.html\n"
                "  quarrow-cli find samples/demo.fls\n"
                "\n"
                "Offsets are hexadecimal as the viewer's Go to takes them, widths decimal as its Width takes them.\n"
                "Exit status: 0 done; 1 a file could not be read or written (nothing is left behind);\n"
                "2 the command line is wrong. Errors are one line on stderr.\n"
                "Run quarrow-cli COMMAND --help for the options of a command.");
    AddPageCommand(*app);
    AddSheetCommand(*app);
    AddWidthsCommand(*app);
    AddFindCommand(*app);
    AddExtractCommand(*app);
    AddPutCommand(*app);
    app->get_formatter()->label("SUBCOMMAND", "COMMAND");
    // With a filter, get_subcommands goes through the commands that were added, not those parsed,
    // so this works before any parse. It has to follow the Add calls, or a command added later
    // would miss the heading.
    for (CLI::App* command : app->get_subcommands([](CLI::App*) { return true; }))
        command->group("Commands");
    return app;
}
