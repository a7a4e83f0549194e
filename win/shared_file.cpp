#include "shared_file.h"

#include <algorithm>
#include <istream>

// The C runtime's files deny deleting and renaming while they are open, which would fail a load
// while another program holds the dump that way; the system opens it with every share flag.
SharedFileBuf::SharedFileBuf(const char* path)
    : hFile(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
{
}

SharedFileBuf::~SharedFileBuf()
{
    if (hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(hFile);
    }
}

DWORD SharedFileBuf::ReadSome(char* s, std::streamsize n)
{
    constexpr std::streamsize MAX_READ = std::streamsize{1} << 26;
    DWORD dwRead = 0;
    if (hFile == INVALID_HANDLE_VALUE ||
        !ReadFile(hFile, s, static_cast<DWORD>(std::min(n, MAX_READ)), &dwRead, nullptr)) {
        return 0;
    }
    return dwRead;
}

SharedFileBuf::int_type SharedFileBuf::underflow()
{
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    DWORD dwRead = ReadSome(buffer, sizeof buffer);
    setg(buffer, buffer, buffer + dwRead);
    return dwRead ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

// Large reads, as of a whole dump, skip the buffer and go straight into the caller's.
std::streamsize SharedFileBuf::xsgetn(char* s, std::streamsize n)
{
    std::streamsize nDone = std::min<std::streamsize>(n, egptr() - gptr());
    std::copy(gptr(), gptr() + nDone, s);
    gbump(static_cast<int>(nDone));
    while (nDone < n) {
        DWORD dwRead = ReadSome(s + nDone, n - nDone);
        if (dwRead == 0) {
            break;
        }
        nDone += dwRead;
    }
    return nDone;
}

SharedFileBuf::pos_type SharedFileBuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode)
{
    LARGE_INTEGER liMove;
    liMove.QuadPart = off;
    DWORD dwMethod = FILE_BEGIN;
    if (dir == std::ios_base::cur) {
        // The system's position is past what the buffer still holds.
        liMove.QuadPart -= egptr() - gptr();
        dwMethod = FILE_CURRENT;
    } else if (dir == std::ios_base::end) {
        dwMethod = FILE_END;
    }
    LARGE_INTEGER liPosition;
    if (hFile == INVALID_HANDLE_VALUE || !SetFilePointerEx(hFile, liMove, &liPosition, dwMethod)) {
        return pos_type(off_type(-1));
    }
    setg(buffer, buffer, buffer);
    return pos_type(liPosition.QuadPart);
}

SharedFileBuf::pos_type SharedFileBuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

void LoadSharedDump(DumpBuffer& dump, const char* path)
{
    StoreDumpPath(dump, path);
    SharedFileBuf file(dump.path);
    std::istream stream(&file);
    LoadDumpFromStream(dump, stream);
}
