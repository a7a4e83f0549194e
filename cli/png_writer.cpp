#include "png_writer.h"

#include "utf8_path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

bool WritePng(const OneBitPicture& picture, int32_t scale, const std::string& path, std::string& error)
{
    // Said before anything is written, in the same words on every system.
    std::error_code code;
    if (std::filesystem::is_directory(PathFromUtf8(path), code)) {
        error = path + ": " + std::make_error_code(std::errc::is_a_directory).message();
        return false;
    }
    const std::string temporary = path + ".part" + std::to_string(std::random_device{}());
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::string encodeError;
    bool written = EncodePng(picture, scale, out, encodeError);
    errno = 0;
    if (std::fclose(out) != 0 && written) {
        written = false;
        encodeError = std::strerror(errno);
    }
    // Replaces an earlier picture, which the C library's rename does not do on Windows.
    if (written)
        std::filesystem::rename(PathFromUtf8(temporary), PathFromUtf8(path), code);
    if (written && code) {
        written = false;
        encodeError = code.message();
    }
    if (!written) {
        std::remove(temporary.c_str());
        error = path + ": " + encodeError;
    }
    return written;
}
