#include "dump_input.h"

#include "utf8_path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#if __has_include(<sys/mman.h>)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define QUARROW_MAPS_FILES 1
#endif

bool LoadDumpFile(const std::string& path, DumpBuffer& dump, std::string& error)
{
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(PathFromUtf8(path), code);
    if (code) {
        error = path + ": " + code.message();
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        error = path + ": is a directory, not a dump";
        return false;
    }
    if (std::filesystem::is_regular_file(status)) {
        const std::uintmax_t length = std::filesystem::file_size(PathFromUtf8(path), code);
        if (!code && length > static_cast<std::uintmax_t>(std::numeric_limits<int32_t>::max())) {
            error = path + ": " + std::to_string(length) +
                    " bytes is longer than the viewer shows (2147483647 bytes at most)";
            return false;
        }
    }
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": " + (errno != 0 ? std::strerror(errno) : "cannot be opened");
        return false;
    }
    LoadDumpFromStream(dump, file);
    if (!dump.loaded) {
        error = path + ": cannot be read into memory";
        return false;
    }
    std::strncpy(dump.path, path.c_str(), DUMP_PATH_SIZE - 1);
    return true;
}

DumpBytes::~DumpBytes()
{
#ifdef QUARROW_MAPS_FILES
    if (mapped_)
        munmap(mapped_, mappedSize_);
#endif
}

bool DumpBytes::Load(const std::string& path, std::string& error)
{
#ifdef QUARROW_MAPS_FILES
    // Anything but a regular file that the view's 32-bit size holds, or a mapping that fails, is
    // left to the loader, which says what is wrong with it.
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file >= 0) {
        struct stat status;
        if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
            status.st_size <= std::numeric_limits<int32_t>::max()) {
            void* at = mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, file, 0);
            if (at != MAP_FAILED) {
                mapped_ = at;
                mappedSize_ = static_cast<size_t>(status.st_size);
            }
        }
        close(file);
        if (mapped_)
            return true;
    }
#endif
    return LoadDumpFile(path, loaded_, error);
}

std::span<const uint8_t> DumpBytes::Bytes() const
{
    if (mapped_)
        return {static_cast<const uint8_t*>(mapped_), mappedSize_};
    return {loaded_.data.get(), static_cast<size_t>(loaded_.size)};
}
