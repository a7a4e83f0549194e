#include "exit_status.h"

#include "usage_messages.h"

#include <exception>
#include <iostream>
#include <string>

int ReportFailure(std::string_view message)
{
    std::cerr << "quarrow-cli: " << message << '\n';
    return EXIT_FILE_FAILED;
}

void SetCommandWork(CLI::App& command, std::function<int()> work)
{
    command.callback([work = std::move(work)] {
        if (const int status = work(); status != EXIT_DONE)
            throw CLI::RuntimeError(status);
    });
}

int RunApp(CLI::App& app, int argc, const char* const* argv)
{
    try {
        app.parse(argc, argv);
    } catch (const CLI::RuntimeError& e) {
        return e.get_exit_code();
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        ReportFailure(DescribeUsageError(app, e));
        return EXIT_USAGE;
    } catch (const std::exception& e) {
        return ReportFailure(e.what());
    }
    return EXIT_DONE;
}
