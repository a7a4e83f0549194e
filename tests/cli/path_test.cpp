/*
 * Runs the page, sheet and find commands with file names that are easily mangled: names beyond
 * ASCII, a folder linked into itself, and Windows paths with a drive letter. Each test makes the
 * files through std::filesystem, passes their names to the command as text, and then looks for the
 * results under the paths it knows.
 */
#include "cli_run.h"

#include "dump_fixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Names beyond ASCII, as a user's folders hold them: every command reads them, writes them and
// names them in its output as given.
TEST_F(CliTest, NamesBeyondAsciiAreReadWrittenAndShownAsGiven)
{
    const std::string dump = "Grüße €.bin";
    // Built from a u8string, the path is converted from UTF-8 on every system. A path made from a
    // plain string would be read in the system's code page on Windows.
    const fs::path dumpPath = folder / fs::path(std::u8string(u8"Grüße €.bin"));
    WriteBytes(dumpPath, RandomBytes(5000, 3));

    EXPECT_EQ(RunCli({"page", dump, "-o", "Bild ü.png"}, folder).status, 0);
    EXPECT_EQ(DecodePng(folder / fs::path(std::u8string(u8"Bild ü.png"))).width, 684u);

    const CliRun sheet = RunCli({"sheet", dump, "-o", "Blätter"}, folder);
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    const std::string index = ReadText(folder / fs::path(std::u8string(u8"Blätter")) / "index.html");
    EXPECT_NE(index.find("<h1>" + dump + "</h1>"), std::string::npos);

    const fs::path subfolder = folder / fs::path(std::u8string(u8"Ordner ä"));
    fs::create_directory(subfolder);
    fs::copy_file(SAMPLE_DUMP, subfolder / fs::path(std::u8string(u8"Grüße €.fls")));
    const CliRun found = RunCli({"find", "Ordner ä", "--json"}, folder);
    EXPECT_EQ(found.status, 0) << found.err;
    // The match stops at the folder's separator, which may be a slash or a backslash, and includes
    // the closing quote, so the name must stand unescaped at the end of its JSON string.
    EXPECT_NE(found.out.find("Grüße €.fls\","), std::string::npos) << found.out;

    const CliRun missing = RunCli({"find", "Übrig.bin"}, folder);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "quarrow-cli: Übrig.bin: No such file or directory\n");
}

// A walk through folders follows no link to a folder, which would lead it round in a loop.
TEST_F(CliTest, FindOverFoldersFollowsNoLinkToAFolder)
{
    fs::create_directories(folder / "shelf" / "b");
    fs::copy_file(SAMPLE_DUMP, folder / "shelf" / "b" / "logo.bin");
    // The target is relative to the link's own folder, so shelf/b/up leads back to shelf. A walk
    // that followed it would report the dump again as shelf/b/up/b/logo.bin, and so on.
    fs::create_directory_symlink("..", folder / "shelf" / "b" / "up");

    const CliRun run = RunCli({"find", "shelf", "--json"}, folder);

    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        // Each output line is a JSON object of its own. Backslashes are turned into slashes so
        // that one expected path serves both systems.
        std::string file = nlohmann::json::parse(line)["file"];
        std::replace(file.begin(), file.end(), '\\', '/');
        EXPECT_EQ(file, "shelf/b/logo.bin");
    }
    // Without any line the loop would check nothing and the test would pass on empty output.
    EXPECT_GT(count, 0);
}

// Windows paths with a drive letter and backslashes, which Wine maps to the test's folder.
TEST_F(CliTest, WindowsPathsWithADriveLetter)
{
    if (!CliRunsOnWindows())
        GTEST_SKIP();
    // Drive Z: stands for the root folder under Wine, so /tmp/x becomes Z:\tmp\x.
    std::string windowsFolder = "Z:" + fs::absolute(folder).string();
    std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
    WriteBytes(folder / "in.bin", RandomBytes(5000, 4));

    const CliRun page = RunCli({"page", windowsFolder + "\\in.bin", "-o", windowsFolder + "\\out.png"}, folder);
    ASSERT_EQ(page.status, 0) << page.err;
    // Opened through the test's own path, which shows that the backslashes were taken as
    // separators and not as part of a file name.
    EXPECT_EQ(DecodePng(folder / "out.png").width, 684u);
    const CliRun sheet = RunCli({"sheet", windowsFolder + "\\in.bin", "-o", windowsFolder + "\\sheet\\"}, folder);
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    EXPECT_TRUE(fs::exists(folder / "sheet" / "page-00000000.png"));
}

}
