/*
 * Opens dumps on POSIX systems and reads them by position. Open takes a descriptor, checks the
 * file's kind through it and then records the size and the identity, made of device and inode
 * number. ReadAt needs that descriptor and moves no file position; the destructor closes it, also
 * after a refused Open.
 */
#include "file_reading.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* KindRefused(mode_t mode)
{
    if (S_ISDIR(mode))
        return "is a directory, not a dump";
    if (S_ISFIFO(mode))
        return "is a pipe, not a dump; save what it carries to a file first";
    if (S_ISSOCK(mode))
        return "is a socket, not a dump";
    if (S_ISBLK(mode) || S_ISCHR(mode))
        return "is a device, not a dump; copy it to a file first";
    return "is not a regular file";
}

}

bool IdentifyFile(const std::string& path, FileIdentity& identity)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;
    identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    return true;
}

bool IsLink(const std::string& path)
{
    // lstat looks at the link itself, where stat would follow it; a path that names nothing is no
    // link.
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

InputFile::~InputFile()
{
    if (handle_ >= 0)
        close(static_cast<int>(handle_));
}

bool InputFile::Open(const std::string& path, std::string& error)
{
    path_ = path;
    // Without O_NONBLOCK opening a FIFO waits for a writer; the kind is checked right after.
    const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // Stored before the checks, so that a refusal below can just return and the destructor closes
    // the descriptor.
    handle_ = handle;
    if (handle < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat status;
    if (fstat(handle, &status) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = path + ": " + KindRefused(status.st_mode);
        return false;
    }
    size_ = static_cast<uint64_t>(status.st_size);
    // Files such as those under /proc report size 0 yet give bytes; reading one byte tells them
    // from an empty file, which opens.
    uint8_t probe = 0;
    if (size_ == 0 && pread(handle, &probe, 1, 0) > 0) {
        error = path + ": has bytes but no size, as the system's own files do; copy it to a file first";
        return false;
    }
    identity_ = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    return true;
}

bool InputFile::ReadAt(uint64_t offset, std::span<uint8_t> into, std::string& error) const
{
    size_t done = 0;
    while (done < into.size()) {
        // One call may return less than asked: of 100 bytes at offset 50, a first 60 leave 40 to
        // read at offset 110.
        const ssize_t got = pread(static_cast<int>(handle_), into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = path_ + ": " + std::strerror(errno);
            return false;
        }
        if (got == 0) {
            error = path_ + ": became shorter while it was read (" + std::to_string(offset + done) + " of " +
                    std::to_string(size_) + " bytes)";
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}
