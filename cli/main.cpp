#include "command_line.h"
#include "exit_status.h"
#include "terminal.h"

int main(int argc, char** argv)
{
    WriteStandardStreamsAsIs();
    const std::unique_ptr<CLI::App> app = MakeCommandLine();
    return RunApp(*app, argc, argv);
}
