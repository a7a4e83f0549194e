#pragma once

#include <windows.h>

#include <string>
#include <system_error>

// What the Windows files need to speak as the portable parts do: a path given in UTF-8 as the
// wide text the system's calls take, and an error code in the words of the C library's messages
// ("No such file or directory"), as the other systems say them.

inline std::wstring WidePath(const std::string& path)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
    return wide;
}

inline std::string ErrorText(DWORD code)
{
    return std::system_category().default_error_condition(static_cast<int>(code)).message();
}
