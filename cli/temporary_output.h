#pragma once

#include <cstdio>
#include <string>
#include <vector>

// An output written under a temporary name beside its target, NAME.partDIGITS, and renamed to the
// target once complete. From its creation to its rename the signal guard removes it if a signal
// ends the process; a failure, or destruction before Commit, removes it too.
class TemporaryOutput {
public:
    enum class Kind { File, Folder };

    TemporaryOutput() = default;
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;
    ~TemporaryOutput();

    // Checks the target, then makes the temporary. A file's target must be a new name or a
    // regular file, a folder's a new name or an empty folder (through a link, the folder it
    // leads to), and neither may be one of the inputs, whatever name leads to it. On failure
    // error is one line naming the target.
    bool Create(const std::string& target, Kind kind, const std::vector<std::string>& inputs, std::string& error);

    // A file's temporary, open for writing.
    std::FILE* Stream() const { return stream_; }
    // A folder's temporary, where its files are made with MakeFileInside.
    const std::string& Path() const { return temporary_; }
    const std::string& Target() const { return target_; }

    // Closes a file's stream and renames the temporary to the target. On failure error names
    // the target and the cause, and the temporary is gone.
    bool Commit(std::string& error);

private:
    void Remove();

    Kind kind_ = Kind::File;
    std::string target_;
    std::string renamedTo_;
    std::string temporary_;
    std::FILE* stream_ = nullptr;
    int ticket_ = -1;
};

// Makes a new file inside a temporary folder, so that the signal guard's removal never misses
// it. On failure error is the cause alone.
std::FILE* MakeFileInside(const std::string& folder, const std::string& name, std::string& error);
