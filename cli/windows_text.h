#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <system_error>

// What the Windows files need to speak as the portable parts do: a path given in UTF-8 as the
// wide text the system's calls take, an error code in the words of the C library's messages
// ("No such file or directory"), as the other systems say them, and a failure of a component.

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

// A failure of a system component that has no words of its own for it, as "the PNG encoder
// failed (error 0x88982F04)".
inline std::string FailureText(const char* component, HRESULT result)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (error 0x%08lX)", component, static_cast<unsigned long>(result));
    return text;
}
