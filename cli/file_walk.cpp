/*
 * Turns the given paths into a flat list of files to read. ListFiles passes a folder to AddFolder,
 * which calls itself for the folders below and appends to the same two lists. A path that is no
 * folder, or does not exist, goes into the list as it is, so its failure shows only when it is
 * read.
 */
#include "file_walk.h"

#include "file_reading.h"
#include "utf8_path.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

void AddFolder(const fs::path& folder, std::vector<std::string>& files, std::vector<std::string>& errors)
{
    std::vector<fs::directory_entry> entries;
    std::error_code code;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code))
        if (!Utf8FromPath(it->path().filename()).starts_with('.'))
            entries.push_back(*it);
    // An error part way through drops the entries gathered so far, so a folder's own listing is
    // used whole or not at all.
    if (code) {
        errors.push_back(Utf8FromPath(folder) + ": " + code.message());
        return;
    }
    // The system lists entries in no set order; sorting keeps the result the same from run to run.
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& entry : entries) {
        // The system's own check: the standard library's sees no link on Windows.
        if (IsLink(Utf8FromPath(entry.path())))
            continue;
        const fs::file_status status = entry.symlink_status(code);
        if (fs::is_directory(status))
            AddFolder(entry.path(), files, errors);
        else if (fs::is_regular_file(status))
            files.push_back(Utf8FromPath(entry.path()));
    }
}

}

std::vector<std::string> ListFiles(const std::vector<std::string>& paths, std::vector<std::string>& errors)
{
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::error_code code;
        if (fs::is_directory(PathFromUtf8(path), code))
            AddFolder(PathFromUtf8(path), files, errors);
        else
            files.push_back(path);
    }
    return files;
}
