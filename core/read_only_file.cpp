#include "read_only_file.h"

#if defined(_WIN32) && defined(__GLIBCXX__)

#include <minwindef.h>
#include <fileapi.h>
#include <handleapi.h>

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <io.h>

// The C runtime's shared mode still denies deleting and renaming the file while it is open,
// which would fail a load while another program holds the file that way, so the file is
// opened by the system with every share flag and then handed to a stream.
std::unique_ptr<std::streambuf> OpenReadOnlyFile(const char* path)
{
    HANDLE hFile = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(hFile), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(hFile);
        return nullptr;
    }
    auto file = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in | std::ios::binary);
    if (!file->is_open()) {
        _close(fd);
        return nullptr;
    }
    return file;
}

#else

#include <fstream>

std::unique_ptr<std::streambuf> OpenReadOnlyFile(const char* path)
{
    auto file = std::make_unique<std::filebuf>();
    if (!file->open(path, std::ios::in | std::ios::binary))
        return nullptr;
    return file;
}

#endif
