#include "png_writer.h"

#include <cerrno>
#include <cstring>
#include <random>

bool WritePng(const OneBitPicture& picture, int32_t scale, const std::string& path, std::string& error)
{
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
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        encodeError = std::strerror(errno);
    }
    if (!written) {
        std::remove(temporary.c_str());
        error = path + ": " + encodeError;
    }
    return written;
}
