/*
 * Runs quarrow-cli as a child process and gathers its exit status, standard output and standard
 * error, next to small file helpers and the fixture that gives a test its folder. StartCli sends
 * the streams to run.out and run.err in the run's folder; FinishCli waits, reads these files back
 * and deletes them. Both steps must therefore get the same folder, and two runs must not share one
 * at the same time. A pid from StartCli has to reach FinishCli, which is where the ended child is
 * reaped.
 */
#include "cli_run.h"

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;

std::vector<std::string> CliCommand()
{
    std::vector<std::string> words;
    // The runner is split at white space with no quoting, so "wine cmd" gives two words and a path
    // holding a space would be cut in two.
    if (const char* runner = std::getenv("QUARROW_CLI_RUNNER")) {
        std::istringstream text(runner);
        for (std::string word; text >> word;)
            words.push_back(word);
    }
    const char* program = std::getenv("QUARROW_CLI");
    words.push_back(program ? program : QUARROW_CLI);
    return words;
}

bool CliRunsOnWindows()
{
    // Only QUARROW_CLI counts here: with it unset the answer is false, whatever runner is named.
    const char* program = std::getenv("QUARROW_CLI");
    return program && std::string_view(program).ends_with(".exe");
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(1);

bool HasEnded(int pid)
{
    // WNOWAIT leaves an ended child waitable, so FinishCli can still collect its status. With
    // WNOHANG, waitid also returns 0 while the child runs; the zeroed si_pid tells the two apart.
    siginfo_t info = {};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

}

CliRun RunCli(const std::vector<std::string>& args, const fs::path& folder, const CliStart& start)
{
    return FinishCli(StartCli(args, folder, start), folder);
}

bool WaitWhileRunning(int pid, const std::function<bool()>& reached)
{
    const Clock::time_point limit = Clock::now() + CLI_TIME_LIMIT;
    // reached() is asked before the run's end, so a condition met by a run that has already ended
    // still counts. False means either the run ended or the time limit passed.
    while (Clock::now() < limit) {
        if (reached())
            return true;
        if (HasEnded(pid))
            return false;
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    return false;
}

int StartCli(const std::vector<std::string>& args, const fs::path& folder, const CliStart& start)
{
    const fs::path outPath = folder / "run.out";
    const fs::path errPath = folder / "run.err";
    std::vector<std::string> words = CliCommand();
    words.insert(words.end(), args.begin(), args.end());
    // argv points into the strings of words, so words must not change from here until the spawn.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = start.standardOutput.empty() ? outPath.string() : start.standardOutput;
    int closedPipe[2] = {-1, -1};
    if (start.outputToClosedPipe && pipe(closedPipe) == 0) {
        // With the read end closed before the spawn no reader is left, so the child's first write
        // meets a broken pipe.
        close(closedPipe[0]);
        posix_spawn_file_actions_adddup2(&actions, closedPipe[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The run's relative paths are the test folder's, as a user's are their shell's.
    const fs::path caller = fs::current_path();
    fs::current_path(folder);
    // A spawned program keeps the signals its parent ignores.
    void (*previous)(int) = start.ignoredSignal != 0 ? signal(start.ignoredSignal, SIG_IGN) : SIG_ERR;
    rlimit fileSize = {};
    getrlimit(RLIMIT_FSIZE, &fileSize);
    if (start.fileSizeLimit != 0) {
        // Only the soft limit is lowered, for the child to inherit; keeping the hard limit lets
        // this process raise its own again after the spawn.
        const rlimit limited = {start.fileSizeLimit, fileSize.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    setrlimit(RLIMIT_FSIZE, &fileSize);
    if (previous != SIG_ERR)
        signal(start.ignoredSignal, previous);
    if (closedPipe[1] >= 0)
        close(closedPipe[1]);
    fs::current_path(caller);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

CliRun FinishCli(int pid, const fs::path& folder)
{
    const fs::path outPath = folder / "run.out";
    const fs::path errPath = folder / "run.err";
    CliRun run;
    // The condition is never true, so the wait stops at the run's end or at the time limit;
    // HasEnded tells which, and only a run still going is killed.
    if (pid > 0 && !WaitWhileRunning(pid, [] { return false; }) && !HasEnded(pid))
        kill(pid, SIGKILL);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
        // A run ended by SIGPIPE (13) gives 141. SIGKILL is left at -1, the mark of a run past its
        // limit.
        if (WIFEXITED(status))
            run.status = WEXITSTATUS(status);
        else if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
            run.status = 128 + WTERMSIG(status);
    }
    // With output sent elsewhere there is no run.out; ReadText then gives an empty string and
    // remove does nothing.
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return run;
}

DecodedPng DecodePng(const fs::path& path)
{
    const std::string file = ReadText(path);
    DecodedPng png;
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
    spng_ihdr ihdr = {};
    size_t size = 0;
    if (spng_set_png_buffer(ctx.get(), file.data(), file.size()) != 0 || spng_get_ihdr(ctx.get(), &ihdr) != 0 ||
        ihdr.bit_depth != 1 || ihdr.color_type != SPNG_COLOR_TYPE_GRAYSCALE ||
        spng_decoded_image_size(ctx.get(), SPNG_FMT_G8, &size) != 0)
        return png;
    png.pixels.resize(size);
    // A failed decode may have filled some pixels; clearing them keeps the result empty, with
    // width and height still 0.
    if (spng_decode_image(ctx.get(), png.pixels.data(), size, SPNG_FMT_G8, 0) != 0) {
        png.pixels.clear();
        return png;
    }
    png.width = ihdr.width;
    png.height = ihdr.height;
    return png;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so sorting is what lets two listings be compared.
    std::sort(names.begin(), names.end());
    return names;
}

void CliTest::SetUp()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Names of parameterized tests hold slashes, which would nest folders: CommandLine/Failures
    // becomes CommandLine_Failures.
    std::replace(name.begin(), name.end(), '/', '_');
    folder = fs::path(CLI_TEST_FOLDER) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
}
