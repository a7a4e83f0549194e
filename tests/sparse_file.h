#pragma once

#include <cstdint>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#include <winioctl.h>
#else
#include <fstream>
#endif

// Makes a file of this length whose only byte written is the last, so that the file system
// may leave the rest unallocated (Windows only when asked to); false when it could not be made.
inline bool MakeSparseFile(const std::string& path, int64_t length)
{
#if defined(_WIN32)
    HANDLE hFile = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD dwIgnored;
    DeviceIoControl(hFile, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &dwIgnored, nullptr);
    LARGE_INTEGER last;
    last.QuadPart = length - 1;
    DWORD dwWritten = 0;
    const bool made = SetFilePointerEx(hFile, last, nullptr, FILE_BEGIN) &&
                      WriteFile(hFile, "\x01", 1, &dwWritten, nullptr) && dwWritten == 1;
    CloseHandle(hFile);
    return made;
#else
    std::ofstream out(path, std::ios::binary);
    out.seekp(length - 1);
    out.put('\x01');
    return static_cast<bool>(out);
#endif
}
