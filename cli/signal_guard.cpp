#include "signal_guard.h"

#include "utf8_path.h"

#include <filesystem>
#include <map>
#include <system_error>

namespace {

// The temporaries, under the lock that both the threads that make them and the removal take.
struct Temporaries {
    std::mutex mutex;
    std::map<int, std::string> paths;
    int nextTicket = 0;
};

// Never destroyed: the guard may still take a signal while the process exits.
Temporaries& TheTemporaries()
{
    static Temporaries& temporaries = *new Temporaries;
    return temporaries;
}

}

std::unique_lock<std::mutex> HoldOffSignals()
{
    return std::unique_lock(TheTemporaries().mutex);
}

int RegisterTemporary(const std::string& path)
{
    Temporaries& temporaries = TheTemporaries();
    temporaries.paths.emplace(temporaries.nextTicket, path);
    return temporaries.nextTicket++;
}

void ForgetTemporary(int ticket)
{
    TheTemporaries().paths.erase(ticket);
}

bool RemoveTemporaries()
{
    bool removed = true;
    for (const auto& [ticket, path] : TheTemporaries().paths) {
        std::error_code code;
        std::filesystem::remove_all(PathFromUtf8(path), code);
        removed = removed && !code;
    }
    return removed;
}
