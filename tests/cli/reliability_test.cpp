#include "cli_run.h"

#include "dump_fixture.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What a case does to the run once it is under way.
struct Interference {
    // The moment to act, seen from outside: a file appears, a phase has begun.
    std::function<bool(const fs::path& folder, int pid)> reached;
    std::function<void(const fs::path& folder, int pid)> act;
};

struct ReliabilityCase {
    const char* name;
    std::function<void(const fs::path& folder)> prepare;
    std::vector<std::string> args;
    CliStart start;
    std::optional<Interference> during;
    std::vector<int> statuses;
    // Part of the error line of a run that fails.
    const char* message;
    // What the folder holds afterwards beside what prepare made; nothing unless the run succeeds.
    std::vector<std::string> written;
};

bool HasPartWith(const fs::path& folder, const std::string& prefix, const std::function<bool(const fs::path&)>& test)
{
    for (const std::string& name : FolderNames(folder))
        if (name.starts_with(prefix + ".part") && test(folder / name))
            return true;
    return false;
}

// Repeats the sample until the dump has this many bytes: pictures and fonts that keep the region
// search busy for a while, unlike noise, which it rejects at once.
void WriteBusyDump(const fs::path& path, size_t bytes)
{
    const std::string sample = ReadText(fs::path(SAMPLE_DUMP));
    std::ofstream out(path, std::ios::binary);
    for (size_t written = 0; written < bytes; written += sample.size())
        out << sample;
}

void WriteNoise(const fs::path& folder)
{
    WriteBytes(folder / "noise.bin", RandomBytes(16 << 20, 10));
}

// The sheet's folder exists under its temporary name, holding its first page.
Interference SignalInPages(int signal)
{
    return {[](const fs::path& folder, int) {
                return HasPartWith(folder, "out", [](const fs::path& part) {
                    return fs::exists(part / "page-00000000.png");
                });
            },
            [signal](const fs::path&, int pid) { kill(pid, signal); }};
}

// The one page of a sheet is written and the index is not: the region search is running.
Interference SignalInRegionSearch(int signal)
{
    return {[](const fs::path& folder, int) {
                return HasPartWith(folder, "out", [](const fs::path& part) {
                    return fs::exists(part / "page-00000000.png") && !fs::exists(part / "index.html");
                });
            },
            [signal](const fs::path&, int pid) { kill(pid, signal); }};
}

Interference SignalInPage(int signal)
{
    const auto any = [](const fs::path&) { return true; };
    return {[any](const fs::path& folder, int) { return HasPartWith(folder, "out.png", any); },
            [signal](const fs::path&, int pid) { kill(pid, signal); }};
}

// The run has the dump open or mapped: it reads it now.
Interference TruncateWhileRead(const std::string& name)
{
    return {[name](const fs::path& folder, int pid) {
                const fs::path dump = fs::absolute(folder / name);
                const std::string process = "/proc/" + std::to_string(pid);
                std::error_code ignored;
                for (const fs::directory_entry& fd : fs::directory_iterator(process + "/fd", ignored))
                    if (fs::read_symlink(fd.path(), ignored) == dump)
                        return true;
                return ReadText(process + "/maps").find(dump.string()) != std::string::npos;
            },
            [name](const fs::path& folder, int) { fs::resize_file(folder / name, 4096); }};
}

CliStart OutputTo(const std::string& path)
{
    return {.standardOutput = path, .outputToClosedPipe = false, .ignoredSignal = 0, .fileSizeLimit = 0};
}

CliStart ToClosedPipe(int ignoredSignal)
{
    return {.standardOutput = "", .outputToClosedPipe = true, .ignoredSignal = ignoredSignal, .fileSizeLimit = 0};
}

CliStart Ignoring(int signal)
{
    return {.standardOutput = "", .outputToClosedPipe = false, .ignoredSignal = signal, .fileSizeLimit = 0};
}

// No file grows past 16 KiB, and the signal of a write past it is ignored, so that the write
// fails as on a full disk.
CliStart OnAFullDisk()
{
    return {.standardOutput = "", .outputToClosedPipe = false, .ignoredSignal = SIGXFSZ, .fileSizeLimit = 16 << 10};
}

std::vector<ReliabilityCase> Cases()
{
    const auto none = [](const fs::path&) {};
    const auto fifo = [](const fs::path& folder) { ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0); };
    // A device of the test's own, not the system's: a program that writes over it replaces only
    // this one.
    const auto device = [](const fs::path& folder) {
        if (mknod((folder / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            GTEST_SKIP() << "no device node can be made here (mknod needs root)";
    };
    const auto links = [](const fs::path& folder) {
        fs::create_symlink("in.bin", folder / "link.bin");
        fs::create_hard_link(folder / "in.bin", folder / "hard.bin");
    };
    const auto busy = [](const fs::path& folder) { WriteBusyDump(folder / "busy.bin", 32 << 20); };
    const auto sparse = [](const fs::path& folder) {
        std::ofstream(folder / "sparse.bin").close();
        fs::resize_file(folder / "sparse.bin", 256 << 20);
    };
    const auto emptyFolderLink = [](const fs::path& folder) {
        fs::create_directory(folder / "empty");
        fs::create_directory_symlink("empty", folder / "link");
    };
    std::vector<ReliabilityCase> cases = {
        // Data loss: the output is never the input, a device or a FIFO.
        {"PageOverItsInput", none, {"page", "in.bin", "-o", "in.bin"}, {}, {}, {1},
         "in.bin: is the file being read (in.bin); choose another name", {}},
        {"PageOverALinkToItsInput", links, {"page", "in.bin", "-o", "link.bin"}, {}, {}, {1},
         "link.bin: is the file being read (in.bin)", {}},
        {"PageOverAHardLinkToItsInput", links, {"page", "link.bin", "-o", "hard.bin"}, {}, {}, {1},
         "hard.bin: is the file being read (link.bin)", {}},
        {"PageOverADevice", device, {"page", "in.bin", "-o", "null"}, {}, {}, {1},
         "null: is not a regular file, and only regular files are written", {}},
        {"PageOverAFifo", fifo, {"page", "in.bin", "-o", "fifo"}, {}, {}, {1},
         "fifo: is not a regular file, and only regular files are written", {}},
        // Hangs: inputs that are not regular files are refused at once.
        {"PageOfAFifo", fifo, {"page", "fifo", "-o", "out.png"}, {}, {}, {1},
         "fifo: is a pipe, not a dump; save what it carries to a file first", {}},
        {"FindOfAFifo", fifo, {"find", "fifo"}, {}, {}, {1}, "fifo: is a pipe", {}},
        {"SheetOfZeros", none, {"sheet", "/dev/zero", "-o", "out"}, {}, {}, {1},
         "/dev/zero: is a device, not a dump; copy it to a file first", {}},
        {"WidthsOfASystemFile", none, {"widths", "/proc/self/status"}, {}, {}, {1},
         "/proc/self/status: has bytes but no size", {}},
        // A dump cut short while find reads it is an error, never a crash.
        {"FindOfADumpCutShort", sparse, {"find", "sparse.bin", "--jobs", "1"}, {}, TruncateWhileRead("sparse.bin"),
         {0, 1}, "sparse.bin: became shorter while it was read", {}},
        // Output left behind: every signal, in every phase of a sheet and while a page is encoded.
        {"PageScaledInterrupted", none, {"page", "in.bin", "--scale", "16", "-o", "out.png"}, {},
         SignalInPage(SIGINT), {128 + SIGINT}, "", {}},
        {"SheetIgnoringInterruption", WriteNoise, {"sheet", "noise.bin", "--jobs", "1", "-o", "out"},
         Ignoring(SIGINT), SignalInPages(SIGINT), {0}, "", {"out"}},
        // Misleading results: every write is checked.
        {"FindToAFullDisk", none, {"find", SAMPLE_DUMP}, OutputTo("/dev/full"), {}, {1},
         "standard output: No space left on device", {}},
        {"WidthsToAFullDisk", none, {"widths", "in.bin"}, OutputTo("/dev/full"), {}, {1},
         "standard output: No space left on device", {}},
        {"HelpToAFullDisk", none, {"--help"}, OutputTo("/dev/full"), {}, {1},
         "standard output: No space left on device", {}},
        {"FindToAClosedPipe", none, {"find", SAMPLE_DUMP}, ToClosedPipe(0), {}, {128 + SIGPIPE}, "", {}},
        {"FindToAClosedPipeIgnoringItsSignal", none, {"find", SAMPLE_DUMP}, ToClosedPipe(SIGPIPE), {}, {1},
         "standard output: Broken pipe", {}},
        {"PageOnAFullDisk", none, {"page", "in.bin", "--scale", "4", "-o", "out.png"}, OnAFullDisk(), {}, {1},
         "quarrow-cli: out.png: File too large", {}},
        {"SheetOnAFullDisk", none, {"sheet", "in.bin", "--jobs", "1", "-o", "out"}, OnAFullDisk(), {}, {1},
         "quarrow-cli: out/page-00000000.png: File too large", {}},
        {"SheetThroughALinkToNothing", [](const fs::path& folder) { fs::create_symlink("nowhere", folder / "link"); },
         {"sheet", "in.bin", "-o", "link"}, {}, {}, {1}, "link: is a link to nothing", {}},
        {"SheetThroughALinkToAnEmptyFolder", emptyFolderLink, {"sheet", "in.bin", "-o", "link"}, {}, {}, {0}, "", {}},
        {"SheetPastItsEnd", none, {"sheet", "in.bin", "--from", "FFFFFFF0", "--to", "FFFFFFFF", "-o", "out"}, {}, {},
         {0}, "", {"out"}},
        // Cosmetic: one line, whatever the name holds; an unknown option is named.
        {"NewlineInAName", none, {"page", "two\nlines.bin", "-o", "out.png"}, {}, {}, {1},
         "two\\nlines.bin: No such file or directory", {}},
        {"UnknownOptionBeforeTheFile", none, {"page", "--bogus"}, {}, {}, {2},
         "--bogus is not an option of page", {}},
        {"TooManyJobs", none, {"find", "in.bin", "--jobs", "5000"}, {}, {}, {2}, "--jobs: \"5000\" is not a whole number from 1 to 1024", {}},
    };
    const std::pair<const char*, int> signals[] = {
        {"Interrupt", SIGINT}, {"Terminate", SIGTERM}, {"HangUp", SIGHUP}, {"Quit", SIGQUIT}, {"Pipe", SIGPIPE}};
    static std::vector<std::string> names;
    names.reserve(2 * std::size(signals));
    for (const auto& [signalName, signal] : signals) {
        names.push_back(std::string("SheetPages") + signalName);
        cases.push_back({names.back().c_str(), WriteNoise, {"sheet", "noise.bin", "--jobs", "1", "-o", "out"}, {},
                         SignalInPages(signal), {128 + signal}, "", {}});
        names.push_back(std::string("SheetRegionSearch") + signalName);
        cases.push_back({names.back().c_str(), busy, {"sheet", "busy.bin", "--to", "1", "--jobs", "1", "-o", "out"}, {},
                         SignalInRegionSearch(signal), {128 + signal}, "", {}});
    }
    return cases;
}

class Reliability : public CliTest, public testing::WithParamInterface<ReliabilityCase> {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        // A quit would leave a core file beside the outputs.
        const rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    }
};

// What the Windows build under Wine cannot meet as a POSIX system's program does: the build
// machine's devices, FIFOs and system files as outputs or written to, a full disk (Wine's C
// library calls /dev/full an I/O error and a file size limit an invalid argument), links to
// folders or to nothing, a Ctrl+C that the parent ignores (Wine takes it all the same), and
// signals other than Ctrl+C, which Windows lacks (a closed pipe ends the run as its signal would,
// but cannot be ignored).
bool OnlyOnPosixSystems(const std::string& name)
{
    const std::string_view posixOnly[] = {
        "PageOverADevice", "PageOverAFifo", "WidthsOfASystemFile", "SheetIgnoringInterruption", "FindToAFullDisk",
        "WidthsToAFullDisk", "HelpToAFullDisk", "PageOnAFullDisk", "SheetOnAFullDisk",
        "SheetThroughALinkToAnEmptyFolder", "SheetThroughALinkToNothing", "FindToAClosedPipeIgnoringItsSignal"};
    const bool signalled = name.starts_with("SheetPages") || name.starts_with("SheetRegionSearch");
    return std::find(std::begin(posixOnly), std::end(posixOnly), name) != std::end(posixOnly) ||
           (signalled && !name.ends_with("Interrupt"));
}

TEST_P(Reliability, HarmsNoFileHangsNeverAndLeavesNothingBehind)
{
    const ReliabilityCase& c = GetParam();
    if (CliRunsOnWindows() && OnlyOnPosixSystems(c.name))
        GTEST_SKIP();
    const std::vector<uint8_t> input = RandomBytes(70001, 3);
    WriteBytes(folder / "in.bin", input);
    c.prepare(folder);
    if (IsSkipped())
        return;
    const std::vector<std::string> before = FolderNames(folder);

    const int pid = StartCli(c.args, folder, c.start);
    ASSERT_GT(pid, 0);
    if (c.during) {
        ASSERT_TRUE(WaitWhileRunning(pid, [&] { return c.during->reached(folder, pid); }))
            << "the run ended before the moment to act";
        c.during->act(folder, pid);
    }
    const CliRun run = FinishCli(pid, folder);

    EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), run.status), c.statuses.end())
        << "status " << run.status << ": " << run.err;
    // A run that fails says why on one line, beside any notes; one that succeeds or ends by a
    // signal says nothing but notes.
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = run.err.find('\n', at)) != std::string::npos; at = end + 1)
        if (!run.err.substr(at).starts_with("quarrow-cli: note: "))
            lines.push_back(run.err.substr(at, end - at));
    EXPECT_TRUE(run.err.empty() || run.err.ends_with('\n')) << run.err;
    if (run.status == 1 || run.status == 2) {
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_NE(lines.front().find(c.message), std::string::npos) << run.err;
    } else {
        EXPECT_EQ(lines, std::vector<std::string>{}) << run.err;
    }
    std::vector<std::string> expected = before;
    if (run.status == 0)
        expected.insert(expected.end(), c.written.begin(), c.written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(folder), expected);
    EXPECT_EQ(ReadText(folder / "in.bin"), std::string(input.begin(), input.end()));
    if (fs::exists(folder / "link")) {
        EXPECT_TRUE(fs::is_symlink(folder / "link"));
        EXPECT_EQ(fs::exists(folder / "empty" / "index.html"), run.status == 0);
    }
    if (fs::exists(folder / "null")) {
        EXPECT_TRUE(fs::is_character_file(folder / "null"));
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, Reliability, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ReliabilityCase>& info) { return info.param.name; });

}
