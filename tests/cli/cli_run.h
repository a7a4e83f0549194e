#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What a user sees of one run of quarrow-cli: status is the exit status, or as a shell reports
// it 128 + the signal that ended the run, or -1 when the run was still going at its time limit.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The command that starts quarrow-cli: the one built beside the tests, or the program named by
// QUARROW_CLI, after the words of QUARROW_CLI_RUNNER (e.g. "wine" for the Windows build).
std::vector<std::string> CliCommand();
// Whether the program under test is the Windows build.
bool CliRunsOnWindows();

// How a run starts: standard output to this file instead of being kept (such as /dev/full), or
// to a pipe whose reader is gone; with a signal ignored, as a shell leaves Ctrl+C's for a
// command started in the background; with no file written past a size (0: no limit), as if the
// disk were full.
struct CliStart {
    std::string standardOutput;
    bool outputToClosedPipe = false;
    int ignoredSignal = 0;
    uint64_t fileSizeLimit = 0;
};

constexpr std::chrono::seconds CLI_TIME_LIMIT{60};

// Runs the built quarrow-cli with these arguments in folder; a run past the time limit is
// ended.
CliRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& folder, const CliStart& start = {});
// The same in steps, for a test that acts while it runs: WaitWhileRunning polls until reached()
// or the run ends, and says whether reached() came first.
int StartCli(const std::vector<std::string>& args, const std::filesystem::path& folder, const CliStart& start = {});
bool WaitWhileRunning(int pid, const std::function<bool()>& reached);
CliRun FinishCli(int pid, const std::filesystem::path& folder);

// A PNG decoded to one byte per pixel, 0 black and 255 white; empty when it is no one-bit
// grayscale PNG.
struct DecodedPng {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    bool IsBlack(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x] == 0; }
};
DecodedPng DecodePng(const std::filesystem::path& path);

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::string ReadText(const std::filesystem::path& path);
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

// A fresh, empty folder for each test, under the build tree.
class CliTest : public testing::Test {
protected:
    void SetUp() override;
    std::filesystem::path folder;
};
