#include "file_writing.h"

#include "windows_text.h"

#include <fcntl.h>
#include <io.h>

std::FILE* CreateNewFile(const std::string& path, std::string& error)
{
    const std::wstring wide = WidePath(path);
    // Others may read it meanwhile, and the signal guard may delete it while it is written.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = ErrorText(GetLastError());
        return nullptr;
    }
    const int handle = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    std::FILE* stream = handle >= 0 ? _fdopen(handle, "wb") : nullptr;
    if (!stream) {
        error = ErrorText(ERROR_TOO_MANY_OPEN_FILES);
        if (handle >= 0)
            _close(handle);
        else
            CloseHandle(file);
        DeleteFileW(wide.c_str());
    }
    return stream;
}

bool RenameOver(const std::string& from, const std::string& to, std::string& error)
{
    const std::wstring source = WidePath(from);
    const std::wstring target = WidePath(to);
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    // A folder takes the place of an empty folder only once that is gone; a folder that is not
    // empty stays and refuses.
    DWORD failure = GetLastError();
    const DWORD kind = GetFileAttributesW(source.c_str());
    if (kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) && RemoveDirectoryW(target.c_str())) {
        if (MoveFileExW(source.c_str(), target.c_str(), 0))
            return true;
        failure = GetLastError();
    }
    error = ErrorText(failure);
    return false;
}
