#include "command_line.h"
#include "exit_status.h"

int main(int argc, char** argv)
{
    const std::unique_ptr<CLI::App> app = MakeCommandLine();
    return RunApp(*app, argc, argv);
}
