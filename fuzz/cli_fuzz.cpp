// Command lines built from quarrow-cli's own grammar (its subcommands and their options, as the
// parser describes them), with values from a table of edges and random bytes, run in-process on
// small files in a scratch folder. Every run must end with 0, 1 or 2; a run that fails leaves
// the folder as it was; no run changes the file it reads.
#include "cli_app.h"
#include "exit_status.h"
#include "fuzz_input.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Names in the scratch folder (inputs, outputs, links, one to nothing, a FIFO, an empty folder)
// and edge values.
const char* const NAMES[] = {"a.bin", "c.bin", "e.bin", "l.bin", "h.bin", "n", "d", "d/", "f", "out", "out.png", "out/", "."};
const char* const EDGES[] = {
    "", " ", "-", "--", "-o", "0", "1", "-1", "7", "8", "64", "616", "617", "1024", "1025", "16", "17",
    "2147483647", "2147483648", "7BC0", "0x40", "FFFFFFFF", "80000000", "zz", " 1 ", "byte", "packed", "2", "a\nb",
};

struct Entry {
    std::string contents;
    std::string link;
    bool folder = false;
    dev_t device = 0;
    ino_t inode = 0;
};
using Snapshot = std::map<std::string, Entry>;

void MakeFixture()
{
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        fs::remove_all(entry.path(), ignored);
    std::string bytes(3000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 37) ^ (i >> 3));
    std::ofstream("a.bin", std::ios::binary) << bytes;
    std::ofstream("c.bin", std::ios::binary) << bytes.substr(0, 700);
    std::ofstream("e.bin").close();
    fs::create_symlink("a.bin", "l.bin");
    fs::create_symlink("nowhere", "n");
    fs::create_hard_link("c.bin", "h.bin");
    fs::create_directory("d");
    mkfifo("f", 0644);
}

std::string ReadAll(const std::string& name)
{
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Snapshot Take()
{
    Snapshot snapshot;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(".")) {
        Entry entry;
        const std::string name = item.path().lexically_normal().string();
        struct stat status;
        if (stat(name.c_str(), &status) == 0) {
            entry.device = status.st_dev;
            entry.inode = status.st_ino;
        }
        if (item.is_symlink())
            entry.link = fs::read_symlink(item.path()).string();
        else if (item.is_directory())
            entry.folder = true;
        else if (item.is_regular_file())
            entry.contents = ReadAll(name);
        snapshot[name] = entry;
    }
    return snapshot;
}

// Says which command line broke a property, then fails.
void FailOn(const std::vector<std::string>& words, const char* broken)
{
    std::fprintf(stderr, "%s:", broken);
    for (const std::string& word : words)
        std::fprintf(stderr, " [%s]", word.c_str());
    std::fprintf(stderr, "\n");
    Fail();
}

bool Same(const Entry& a, const Entry& b)
{
    return a.contents == b.contents && a.link == b.link && a.folder == b.folder && a.inode == b.inode;
}

template <size_t N>
std::string Pick(FuzzedDataProvider& input, const char* const (&table)[N])
{
    return table[input.ConsumeIntegralInRange<size_t>(0, N - 1)];
}

std::string Value(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return input.ConsumeRandomLengthString(12);
    case 1:
    case 2:
    case 3:
        return Pick(input, NAMES);
    default:
        return Pick(input, EDGES);
    }
}

// Appends a few words to a command line: an option of the command with its value (as a word of
// its own or after "="), or without the value it needs; a name or a value where an argument goes.
void AppendWords(FuzzedDataProvider& input, const CLI::App& command, std::vector<std::string>& words)
{
    const std::vector<const CLI::Option*> options = command.get_options();
    const CLI::Option* option = options[input.ConsumeIntegralInRange<size_t>(0, options.size() - 1)];
    if (option->get_positional() || input.ConsumeIntegralInRange(0, 7) == 0) {
        words.push_back(Value(input));
        return;
    }
    const std::vector<std::string> longNames = option->get_lnames();
    const std::vector<std::string> shortNames = option->get_snames();
    std::string name = !shortNames.empty() && (longNames.empty() || input.ConsumeBool())
                           ? "-" + shortNames.front()
                           : "--" + longNames[input.ConsumeIntegralInRange<size_t>(0, longNames.size() - 1)];
    if (option->get_expected_min() == 0 || input.ConsumeIntegralInRange(0, 15) == 0) {
        words.push_back(name);
    } else if (name.starts_with("--") && input.ConsumeIntegralInRange(0, 3) == 0) {
        words.push_back(name + "=" + Value(input));
    } else {
        words.push_back(name);
        words.push_back(Value(input));
    }
}

// The files the chosen command read, as its positional arguments name them, whatever name
// they were reached by.
std::vector<std::pair<dev_t, ino_t>> FilesRead(const CLI::App& app, const Snapshot& fixture)
{
    std::vector<std::pair<dev_t, ino_t>> read;
    for (const CLI::App* chosen : app.get_subcommands())
        for (const CLI::Option* option : chosen->get_options())
            if (option->get_positional())
                for (const std::string& name : option->results())
                    if (const auto found = fixture.find(fs::path(name).lexically_normal().string());
                        found != fixture.end())
                        read.emplace_back(found->second.device, found->second.inode);
    return read;
}

// The runs' folder, made before the first and removed after the last.
class Scratch {
public:
    Scratch()
    {
        std::string folder = (fs::temp_directory_path() / "quarrow-cli-fuzz-XXXXXX").string();
        path = mkdtemp(folder.data());
        // What the commands print is not checked here; the fuzzer reports on stderr.
        if (!std::freopen("/dev/null", "w", stdout))
            Fail();
        std::cerr.rdbuf(nullptr);
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// The fuzzer's own paths (its corpus, its crashes) stay relative to the folder it started in.
class InScratch {
public:
    explicit InScratch(const Scratch& scratch) : previous(fs::current_path()) { fs::current_path(scratch.path); }
    ~InScratch() { fs::current_path(previous); }
    InScratch(const InScratch&) = delete;
    InScratch& operator=(const InScratch&) = delete;

private:
    fs::path previous;
};

const Scratch scratch;

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const InScratch in(scratch);
    static Snapshot fixture = [] {
        MakeFixture();
        return Take();
    }();
    FuzzedDataProvider input(data, size);
    std::unique_ptr<CLI::App> app = MakeCliApp();
    const std::vector<CLI::App*> commands = app->get_subcommands({});
    std::vector<std::string> words = {"quarrow-cli"};
    const CLI::App* command = app.get();
    if (input.ConsumeIntegralInRange(0, 15) != 0) {
        command = commands[input.ConsumeIntegralInRange<size_t>(0, commands.size() - 1)];
        words.push_back(command->get_name());
    }
    const int count = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count; ++i)
        AppendWords(input, *command, words);
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());

    const int status = RunApp(*app, static_cast<int>(argv.size()), argv.data());

    if (status < 0 || status > 2)
        FailOn(words, "an exit status other than 0, 1 or 2");
    const std::vector<std::pair<dev_t, ino_t>> read = FilesRead(*app, fixture);
    const Snapshot after = Take();
    bool changed = after.size() != fixture.size();
    for (const auto& [name, entry] : fixture) {
        const auto now = after.find(name);
        const bool same = now != after.end() && Same(now->second, entry);
        changed = changed || !same;
        if (!same && status != 0)
            FailOn(words, ("a failed run changed " + name).c_str());
        if (!same && std::count(read.begin(), read.end(), std::pair(entry.device, entry.inode)) != 0)
            FailOn(words, ("the run changed the file it read, " + name).c_str());
    }
    if (changed && status != 0)
        FailOn(words, "a failed run left a file behind");
    if (changed) {
        MakeFixture();
        fixture = Take();
    }
    return 0;
}
