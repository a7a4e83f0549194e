#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// Writes a file under a temporary name beside path and renames it to path once complete, so that
// a failure leaves nothing behind. write returns false and sets its error on failure; error then
// names the file and what went wrong.
bool WriteOutputFile(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& write,
                     std::string& error);
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error);

// A folder written under a temporary name beside its path and renamed to it by Keep once
// complete; one that is not kept is removed with what it holds. The path must be new or an empty
// folder.
class OutputFolder {
public:
    OutputFolder() = default;
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    ~OutputFolder();

    bool Create(const std::string& path, std::string& error);
    // Where the folder's files go until it is kept.
    std::string Inside(const std::string& name) const;
    bool Keep(std::string& error);

private:
    std::string path_;
    std::string temporary_;
    bool kept_ = false;
};
