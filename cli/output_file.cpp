/*
 * Writes content through a caller's writer function, into a single file or into a file inside a
 * folder output. Failures come back as false, with the target's name before the cause.
 */
#include "output_file.h"

#include "file_writing.h"

#include <cerrno>
#include <cstring>

// The writer keeps a view, so the bytes must outlive it. errno is cleared first so that a stale
// value is not reported; if it stays 0, EIO stands in.
ContentWriter BytesWriter(std::string_view bytes)
{
    return [bytes](std::FILE* out, std::string& error) {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size())
            return true;
        error = std::strerror(errno != 0 ? errno : EIO);
        return false;
    };
}

bool WriteOutputContent(const TemporaryOutput& output, const ContentWriter& write, std::string& error)
{
    std::string cause;
    if (write(output.Stream(), cause))
        return true;
    error = output.Target() + ": " + cause;
    return false;
}

bool WriteOutputFile(const std::string& path, const std::vector<std::string>& inputs, const ContentWriter& write,
                     std::string& error)
{
    // Each step runs only if the one before succeeded, so failed content is never committed.
    TemporaryOutput output;
    return output.Create(path, TemporaryOutput::Kind::File, inputs, error) &&
           WriteOutputContent(output, write, error) && output.Commit(error);
}

bool WriteFileInside(const TemporaryOutput& folder, const std::string& name, const ContentWriter& write,
                     std::string& error)
{
    std::string cause;
    std::FILE* out = MakeFileInside(folder.Path(), name, cause);
    bool written = out != nullptr && write(out, cause);
    if (out != nullptr) {
        std::string closeCause;
        // Buffered bytes may fail only on closing, so that counts as a failed write; an earlier
        // cause is kept.
        if (!CloseWrittenFile(out, closeCause) && written) {
            written = false;
            cause = closeCause;
        }
    }
    if (!written)
        error = folder.Target() + "/" + name + ": " + cause;
    return written;
}
