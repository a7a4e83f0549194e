#include "file_writing.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

std::FILE* CreateNewFile(const std::string& path, std::string& error)
{
    const int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (handle < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    std::FILE* file = fdopen(handle, "wb");
    if (!file) {
        error = std::strerror(errno);
        close(handle);
        unlink(path.c_str());
    }
    return file;
}

bool CloseWrittenFile(std::FILE* file, std::string& error)
{
    const bool failed = std::ferror(file) != 0;
    errno = 0;
    if (std::fclose(file) == 0 && !failed)
        return true;
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
}
