#include "exit_status.h"

#include "signal_guard.h"
#include "terminal.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace {

// The cause of the first write to standard output that failed.
int outputFailure = 0;

void NoteOutputFailure()
{
    if (OutputReaderIsGone())
        EndAsBrokenPipe();
    if (outputFailure == 0)
        outputFailure = errno != 0 ? errno : EIO;
}

int ParseAndRun(CLI::App& app, int argc, const char* const* argv)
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
        // Without a command CLI11 keeps the unknown word among the remaining arguments; a command's
        // missing argument is reported before a word that was not an option, which explains it.
        std::string message = e.what();
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        const std::vector<std::string> remaining = chosen.empty() ? app.remaining() : chosen.front()->remaining();
        const std::string where = chosen.empty() ? "quarrow-cli" : "quarrow-cli " + chosen.front()->get_name();
        if (chosen.empty() && !remaining.empty())
            message = remaining.front() + (remaining.front().starts_with('-') ? " is not an option of quarrow-cli"
                                                                               : " is not a quarrow-cli command");
        else if (dynamic_cast<const CLI::RequiredError*>(&e) && !remaining.empty() &&
                 remaining.front().starts_with('-'))
            message = remaining.front() + " is not an option of " + where;
        ReportFailure(message + " (see quarrow-cli --help)");
        return EXIT_USAGE;
    } catch (const std::exception& e) {
        return ReportFailure(e.what());
    }
    return EXIT_DONE;
}

}

int ReportFailure(std::string_view message)
{
    std::string line = "quarrow-cli: ";
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            line += c;
        } else if (c == '\n') {
            line += "\\n";
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        }
    }
    std::cerr << line << '\n';
    return EXIT_FILE_FAILED;
}

void PrintOutput(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    errno = 0;
    if (std::vfprintf(stdout, format, arguments) < 0)
        NoteOutputFailure();
    va_end(arguments);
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
    StartSignalGuard();
    outputFailure = 0;
    int status = ParseAndRun(app, argc, argv);
    errno = 0;
    std::cout.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        NoteOutputFailure();
    std::clearerr(stdout);
    if (outputFailure != 0) {
        ReportFailure(std::string("standard output: ") + std::strerror(outputFailure));
        status = EXIT_FILE_FAILED;
    }
    return status;
}
