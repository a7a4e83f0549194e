#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

bool WriteOutputFile(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& write,
                     std::string& error)
{
    const std::string temporary = path + ".part" + std::to_string(std::random_device{}());
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::string writeError;
    bool written = write(out, writeError);
    errno = 0;
    if (std::fclose(out) != 0 && written) {
        written = false;
        writeError = std::strerror(errno);
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        writeError = std::strerror(errno);
    }
    if (!written) {
        std::remove(temporary.c_str());
        error = path + ": " + writeError;
    }
    return written;
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error)
{
    return WriteOutputFile(
        path,
        [bytes](std::FILE* out, std::string& writeError) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size())
                return true;
            writeError = std::strerror(errno);
            return false;
        },
        error);
}

OutputFolder::~OutputFolder()
{
    std::error_code ignored;
    if (!kept_ && !temporary_.empty())
        fs::remove_all(temporary_, ignored);
}

bool OutputFolder::Create(const std::string& path, std::string& error)
{
    fs::path folder = fs::path(path).lexically_normal();
    if (folder.filename().empty())
        folder = folder.parent_path();
    path_ = folder.string();
    std::error_code code;
    const fs::file_status status = fs::status(folder, code);
    if (fs::exists(status) && !fs::is_directory(status)) {
        error = path_ + ": exists and is not a folder";
        return false;
    }
    if (fs::exists(status) && !fs::is_empty(folder, code)) {
        error = path_ + ": exists and is not empty; choose a new folder";
        return false;
    }
    const std::string temporary = path_ + ".part" + std::to_string(std::random_device{}());
    if (!fs::create_directory(temporary, code)) {
        error = path_ + ": " + (code ? code.message() : "cannot be made");
        return false;
    }
    temporary_ = temporary;
    return true;
}

std::string OutputFolder::Inside(const std::string& name) const
{
    return (fs::path(temporary_) / name).string();
}

bool OutputFolder::Keep(std::string& error)
{
    std::error_code code;
    fs::rename(temporary_, path_, code);
    if (code) {
        error = path_ + ": " + code.message();
        return false;
    }
    kept_ = true;
    return true;
}
