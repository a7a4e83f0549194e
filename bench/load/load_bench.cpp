// Times LoadDump on one file against a plain read of the same file into a fresh block
// (one open, one read, no zero fill) in the same process, and measures how much memory
// the first LoadDump of the process adds at its peak.
// Usage: load_bench <file> <rounds>
// Prints one line: size in bytes, median LoadDump ms, median plain read ms, peak working set
// growth in bytes, committed memory growth in bytes (-1 where the system does not say).
// The committed figure is taken right after the load: Wine reports the current commit as
// its peak, so a block freed inside the load would not show there, only in the working set.

#include "dump_loader.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

struct MemoryFigures {
    int64_t current = 0;
    int64_t peak = 0;
    int64_t committed = -1;
    int64_t peakCommitted = -1;
};

#ifdef _WIN32

MemoryFigures ReadMemoryFigures()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    MemoryFigures figures;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        figures.current = static_cast<int64_t>(counters.WorkingSetSize);
        figures.peak = static_cast<int64_t>(counters.PeakWorkingSetSize);
        figures.committed = static_cast<int64_t>(counters.PagefileUsage);
        figures.peakCommitted = static_cast<int64_t>(counters.PeakPagefileUsage);
    }
    return figures;
}

// The plain read: the system's own open and one read.
int64_t PlainRead(const char* path, std::unique_ptr<uint8_t[]>& block)
{
    HANDLE hFile = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return -1;
    LARGE_INTEGER size;
    DWORD dwRead = 0;
    if (GetFileSizeEx(hFile, &size)) {
        block.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size.QuadPart)]);
        if (block && !ReadFile(hFile, block.get(), static_cast<DWORD>(size.QuadPart), &dwRead, nullptr))
            dwRead = 0;
    }
    CloseHandle(hFile);
    return block ? static_cast<int64_t>(dwRead) : -1;
}

#else

int64_t StatusField(const char* line, const char* name)
{
    const size_t length = std::strlen(name);
    if (std::strncmp(line, name, length) != 0)
        return -1;
    return std::atoll(line + length) * 1024;
}

MemoryFigures ReadMemoryFigures()
{
    MemoryFigures figures;
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return figures;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        figures.current = std::max(figures.current, StatusField(line, "VmRSS:"));
        figures.peak = std::max(figures.peak, StatusField(line, "VmHWM:"));
    }
    std::fclose(status);
    return figures;
}

int64_t PlainRead(const char* path, std::unique_ptr<uint8_t[]>& block)
{
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        return -1;
    const off_t size = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    ssize_t count = -1;
    block.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (block)
        count = read(fd, block.get(), static_cast<size_t>(size));
    close(fd);
    return count;
}

#endif

double Milliseconds(std::chrono::steady_clock::duration elapsed)
{
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool TimeLoadDump(const char* path, int64_t expected, std::vector<double>& times)
{
    DumpBuffer dump;
    const auto start = std::chrono::steady_clock::now();
    LoadDump(dump, path);
    times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    return dump.loaded && dump.size == expected;
}

bool TimePlainRead(const char* path, int64_t expected, std::vector<double>& times)
{
    std::unique_ptr<uint8_t[]> block;
    const auto start = std::chrono::steady_clock::now();
    const int64_t count = PlainRead(path, block);
    times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    return count == expected;
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <file> <rounds>\n", argv[0]);
        return 2;
    }
    const char* path = argv[1];
    const int rounds = std::max(1, std::atoi(argv[2]));

    // First, while nothing large has been allocated yet, so that the peak belongs to the load.
    const MemoryFigures before = ReadMemoryFigures();
    DumpBuffer dump;
    LoadDump(dump, path);
    const MemoryFigures after = ReadMemoryFigures();
    if (!dump.loaded) {
        std::fprintf(stderr, "%s: LoadDump failed\n", path);
        return 1;
    }
    const int64_t size = dump.size;
    CloseDump(dump);

    // Alternating, and swapping which goes first, so both meet the same page cache.
    std::vector<double> loadTimes;
    std::vector<double> plainTimes;
    for (int round = 0; round < rounds; ++round) {
        const bool loadFirst = round % 2 == 0;
        bool ok = loadFirst ? TimeLoadDump(path, size, loadTimes) : TimePlainRead(path, size, plainTimes);
        ok = ok && (loadFirst ? TimePlainRead(path, size, plainTimes) : TimeLoadDump(path, size, loadTimes));
        if (!ok) {
            std::fprintf(stderr, "%s: a read did not deliver %lld bytes\n", path, static_cast<long long>(size));
            return 1;
        }
    }

    const int64_t committed = after.peakCommitted < 0 ? -1 : after.peakCommitted - before.committed;
    std::printf("%lld %.1f %.1f %lld %lld\n", static_cast<long long>(size), Median(loadTimes), Median(plainTimes),
        static_cast<long long>(after.peak - before.current), static_cast<long long>(committed));
    return 0;
}
