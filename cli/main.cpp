/*
 * Prepares the standard streams before anything is printed, then runs the command line.
 */
#include "cli_app.h"
#include "exit_status.h"
#include "terminal.h"

int main(int argc, char** argv)
{
    WriteStandardStreamsAsIs();
    const std::unique_ptr<CLI::App> app = MakeCliApp();
    return RunApp(*app, argc, argv);
}
