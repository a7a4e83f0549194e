/*
 * Opens dumps on Windows and reads them by position. Open keeps the handle first, then refuses
 * pipes, devices and folders before it records the size and identity. ReadAt passes the offset
 * with each call, so no read depends on where the last one ended. IdentifyFile uses a handle of
 * its own and closes it before returning.
 */
#include "file_reading.h"

#include "windows_text.h"

#include <algorithm>

namespace {

// Opens for reading while letting others read, write, rename or delete the file, as the viewer
// does; a folder opens too, so that it can be told apart.
HANDLE OpenForReading(const std::string& path)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder would fail to open here, and Open could not say
    // that it is a directory.
    return CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A file's identity is its volume's serial number and its index on the volume.
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information)
{
    // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32:
    // high 1 and low 2 give 0x100000002.
    return {information.dwVolumeSerialNumber,
            (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

}

bool IdentifyFile(const std::string& path, FileIdentity& identity)
{
    const HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (known)
        identity = IdentityOf(information);
    return known;
}

bool IsLink(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

InputFile::~InputFile()
{
    // handle_ keeps its initial -1 when the system refused the open, so there is nothing to close
    // then.
    if (handle_ != -1)
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool InputFile::Open(const std::string& path, std::string& error)
{
    path_ = path;
    const HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        error = path + ": " + ErrorText(GetLastError());
        return false;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    const DWORD type = GetFileType(file);
    BY_HANDLE_FILE_INFORMATION information;
    if (type == FILE_TYPE_PIPE) {
        error = path + ": is a pipe, not a dump; save what it carries to a file first";
        return false;
    }
    if (type != FILE_TYPE_DISK) {
        error = path + ": is a device, not a dump; copy it to a file first";
        return false;
    }
    if (!GetFileInformationByHandle(file, &information)) {
        error = path + ": " + ErrorText(GetLastError());
        return false;
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = path + ": is a directory, not a dump";
        return false;
    }
    size_ = (uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    identity_ = IdentityOf(information);
    return true;
}

bool InputFile::ReadAt(uint64_t offset, std::span<uint8_t> into, std::string& error) const
{
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    size_t done = 0;
    while (done < into.size()) {
        const uint64_t at = offset + done;
        OVERLAPPED place = {};
        place.Offset = static_cast<DWORD>(at);
        place.OffsetHigh = static_cast<DWORD>(at >> 32);
        // ReadFile counts in 32 bits, so a request is cut to 1 GiB: 2.5 GiB take at least three
        // calls.
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(into.size() - done, 1u << 30));
        DWORD got = 0;
        // Reading at or past the end with a position in OVERLAPPED fails with ERROR_HANDLE_EOF;
        // that is let through so that got, still 0, leads to the message below.
        if (!ReadFile(file, into.data() + done, wanted, &got, &place) && GetLastError() != ERROR_HANDLE_EOF) {
            error = path_ + ": " + ErrorText(GetLastError());
            return false;
        }
        if (got == 0) {
            error = path_ + ": became shorter while it was read (" + std::to_string(at) + " of " +
                    std::to_string(size_) + " bytes)";
            return false;
        }
        done += got;
    }
    return true;
}
