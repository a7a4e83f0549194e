#pragma once

#include "dump_loader.h"

#include <windows.h>

#include <streambuf>

// A file opened for reading only, without denying any other program any access to it (reading,
// writing, deleting or renaming it) while it is open, read as a binary stream.
class SharedFileBuf final : public std::streambuf {
public:
    explicit SharedFileBuf(const char* path);
    ~SharedFileBuf() override;
    SharedFileBuf(const SharedFileBuf&) = delete;
    SharedFileBuf& operator=(const SharedFileBuf&) = delete;

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    // One read of the system's, of at most 64 MiB; 0 at the end of the file or on an error.
    DWORD ReadSome(char* s, std::streamsize n);

    HANDLE hFile;
    char buffer[4096];
};

// LoadDump through a SharedFileBuf.
void LoadSharedDump(DumpBuffer& dump, const char* path);
