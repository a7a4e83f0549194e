#include "dump_input.h"

#include "read_only_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>
#include <limits>
#include <system_error>

bool LoadDumpFile(const std::string& path, DumpBuffer& dump, std::string& error)
{
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(path, code);
    if (code) {
        error = path + ": " + code.message();
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        error = path + ": is a directory, not a dump";
        return false;
    }
    if (std::filesystem::is_regular_file(status)) {
        const std::uintmax_t length = std::filesystem::file_size(path, code);
        if (!code && length > static_cast<std::uintmax_t>(std::numeric_limits<int32_t>::max())) {
            error = path + ": " + std::to_string(length) +
                    " bytes is longer than the viewer shows (2147483647 bytes at most)";
            return false;
        }
    }
    errno = 0;
    const std::unique_ptr<std::streambuf> file = OpenReadOnlyFile(path.c_str());
    if (!file) {
        error = path + ": " + (errno != 0 ? std::strerror(errno) : "cannot be opened");
        return false;
    }
    std::istream stream(file.get());
    LoadDumpFromStream(dump, stream);
    if (!dump.loaded) {
        error = path + ": cannot be read into memory";
        return false;
    }
    std::strncpy(dump.path, path.c_str(), DUMP_PATH_SIZE - 1);
    return true;
}
