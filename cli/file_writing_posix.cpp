/*
 * Creates output files and moves them into place through POSIX calls, with errno's text as the
 * cause of a failure.
 */
#include "file_writing.h"

#include <cerrno>
#include <cstdio>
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
        // Without a stream the descriptor still has to be closed here, and the empty file just
        // made is removed.
        close(handle);
        unlink(path.c_str());
    }
    return file;
}

bool RenameOver(const std::string& from, const std::string& to, std::string& error)
{
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    error = std::strerror(errno);
    return false;
}
