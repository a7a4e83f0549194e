#pragma once

#include <cstdint>
#include <span>
#include <string>

// Which file a name leads to, links followed: two names with the same identity are one file.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file the path names; false when it names none.
bool IdentifyFile(const std::string& path, FileIdentity& identity);

// Whether the path is a link (on Windows any reparse point, such as a junction), which a walk
// through folders does not follow.
bool IsLink(const std::string& path);

// A dump opened for reading. Only a regular file opens: a FIFO, a terminal, a device or a folder
// is refused at once with a message, so that nothing waits on a writer that never comes.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // On failure error is one line naming the file and what is wrong with it.
    bool Open(const std::string& path, std::string& error);
    uint64_t Size() const { return size_; }
    FileIdentity Identity() const { return identity_; }
    // Fills into with the bytes from offset; a file that ends before them (cut short since it was
    // opened) or a read that fails sets error.
    bool ReadAt(uint64_t offset, std::span<uint8_t> into, std::string& error) const;

private:
    std::string path_;
    // The system's handle of the open file: a descriptor, or a Windows HANDLE.
    intptr_t handle_ = -1;
    uint64_t size_ = 0;
    FileIdentity identity_;
};
