/*
 * Closes a written stream, reporting also a write that failed earlier, as EIO when fclose sets no
 * cause.
 */
#include "file_writing.h"

#include <cerrno>
#include <cstring>

bool CloseWrittenFile(std::FILE* file, std::string& error)
{
    const bool failed = std::ferror(file) != 0;
    errno = 0;
    if (std::fclose(file) == 0 && !failed)
        return true;
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
}
