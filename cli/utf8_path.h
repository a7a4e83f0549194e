#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Paths as the command line and the messages carry them: UTF-8 text. A path's own string()
// would use the C library's narrow encoding, which on Windows is not the program's code page.
inline std::filesystem::path PathFromUtf8(std::string_view text)
{
    return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}
