/*
 * Runs a parsed command line and turns whatever happens into one exit status. A command's work
 * runs inside app.parse, its status travels out as an exception, and ParseAndRun maps each kind of
 * exception to a status. Failed writes to standard output are only noted in outputFailure while
 * the command runs; RunApp reports them at the end, after a last flush.
 */
#include "exit_status.h"

#include "signal_guard.h"
#include "terminal.h"
#include "usage_messages.h"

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
    // Only the first cause is kept, and EIO stands in when the failed call left errno at 0.
    if (outputFailure == 0)
        outputFailure = errno != 0 ? errno : EIO;
}

int ParseAndRun(CLI::App& app, int argc, const char* const* argv)
{
    try {
        // The handlers go from special to general: the first four types derive from ParseError,
        // which would otherwise take help, version and a command's own status for usage errors.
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

// One line on stderr, control characters (of a file's name) escaped.
void WriteErrorLine(std::string line, std::string_view message)
{
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 names readable; a tab becomes \x09.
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
}

}

int ReportFailure(std::string_view message)
{
    WriteErrorLine("quarrow-cli: ", message);
    return EXIT_FILE_FAILED;
}

void ReportNote(std::string_view message)
{
    WriteErrorLine("quarrow-cli: note: ", message);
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

void FlushOutput()
{
    errno = 0;
    std::cout.flush();
    // ferror also catches a write that failed earlier, when this flush itself has nothing left to
    // write.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        NoteOutputFailure();
}

void SetCommandWork(CLI::App& command, std::function<int()> work)
{
    // A CLI11 callback returns nothing, so a status other than EXIT_DONE is thrown for ParseAndRun
    // to catch.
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
    FlushOutput();
    // The stream's error flag stays set until cleared and would make a later RunApp in the same
    // process fail too.
    std::clearerr(stdout);
    if (outputFailure != 0) {
        ReportFailure(std::string("standard output: ") + std::strerror(outputFailure));
        status = EXIT_FILE_FAILED;
    }
    return status;
}
