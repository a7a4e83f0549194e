/*
 * Builds an output under a temporary name and gives it its real name only once it is whole. Create
 * checks the target, draws a free name beside it and registers that name with the signal guard;
 * the caller then writes, and Commit closes, renames and forgets it. A ticket_ of -1 means that no
 * temporary is held. The guard's lock is not recursive, so Remove, which takes it, must not be
 * called while it is held.
 */
#include "temporary_output.h"

#include "file_reading.h"
#include "file_writing.h"
#include "signal_guard.h"
#include "utf8_path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Names are drawn at random; so many taken in a row means something else is wrong.
constexpr int NAME_TRIES = 100;

std::string Unslashed(const std::string& text)
{
    // A closing slash would put the temporary inside the target: out/ becomes out, which gives
    // out.part7 and not out/.part7.
    fs::path path = PathFromUtf8(text).lexically_normal();
    if (path.filename().empty() && path.has_parent_path())
        path = path.parent_path();
    return Utf8FromPath(path);
}

// What keeps the target from being written; empty when nothing does.
std::string TargetRefusal(const std::string& target, TemporaryOutput::Kind kind, const std::vector<std::string>& inputs)
{
    std::error_code code;
    const fs::file_status status = fs::status(PathFromUtf8(target), code);
    if (!fs::exists(status))
        return "";
    if (kind == TemporaryOutput::Kind::Folder) {
        if (!fs::is_directory(status))
            return "exists and is not a folder";
        if (!fs::is_empty(PathFromUtf8(target), code))
            return "exists and is not empty; choose a new folder";
    } else if (fs::is_directory(status)) {
        return std::strerror(EISDIR);
    } else if (!fs::is_regular_file(status)) {
        return "is not a regular file, and only regular files are written";
    }
    // Identities are compared rather than names, as two spellings or links can lead to one file.
    FileIdentity written;
    FileIdentity read;
    if (IdentifyFile(target, written))
        for (const std::string& input : inputs)
            if (IdentifyFile(input, read) && read == written)
                return "is the file being read (" + input + "); choose another name";
    return "";
}

}

TemporaryOutput::~TemporaryOutput()
{
    Remove();
}

bool TemporaryOutput::Create(const std::string& target, Kind kind, const std::vector<std::string>& inputs,
                             std::string& error)
{
    Remove();
    kind_ = kind;
    target_ = kind == Kind::Folder ? Unslashed(target) : target;
    if (target_.empty()) {
        error = "the output's name is empty";
        return false;
    }
    if (const std::string refusal = TargetRefusal(target_, kind, inputs); !refusal.empty()) {
        error = target_ + ": " + refusal;
        return false;
    }
    // A folder reached through a link is filled in place of the empty folder the link leads to,
    // so that the link stays and leads to the output.
    std::error_code code;
    renamedTo_ = target_;
    if (kind == Kind::Folder && fs::is_symlink(fs::symlink_status(PathFromUtf8(target_), code))) {
        // The temporary is made beside this path: if out links to /data/set, it is
        // /data/set.part7, and the link itself is not renamed over.
        renamedTo_ = Utf8FromPath(fs::canonical(PathFromUtf8(target_), code));
        if (code) {
            error = target_ + ": is a link to nothing (" + code.message() + ")";
            return false;
        }
    }
    std::random_device random;
    for (int tries = 0; tries < NAME_TRIES; ++tries) {
        const std::string name = renamedTo_ + ".part" + std::to_string(random());
        // One hold covers the registering, the making and, on failure, the forgetting. A name
        // found taken belongs to something else, which a signal's removal would delete if it were
        // still registered.
        const auto hold = HoldOffSignals();
        const int ticket = RegisterTemporary(name);
        std::string cause;
        if (kind == Kind::File) {
            stream_ = CreateNewFile(name, cause);
        } else if (!fs::create_directory(PathFromUtf8(name), code)) {
            // create_directory returns false without an error code when the folder already exists;
            // the text for EEXIST makes the loop draw another name.
            cause = code ? code.message() : std::strerror(EEXIST);
        }
        if (cause.empty()) {
            ticket_ = ticket;
            temporary_ = name;
            return true;
        }
        ForgetTemporary(ticket);
        if (cause != std::strerror(EEXIST)) {
            error = target_ + ": " + cause;
            return false;
        }
    }
    error = target_ + ": no free temporary name beside it";
    return false;
}

bool TemporaryOutput::Commit(std::string& error)
{
    std::string cause;
    // stream_ is cleared before the close, so that Remove does not close the stream again. A
    // folder has none and goes straight to the rename.
    std::FILE* stream = std::exchange(stream_, nullptr);
    if (stream && !CloseWrittenFile(stream, cause)) {
        Remove();
        error = target_ + ": " + cause;
        return false;
    }
    const auto hold = HoldOffSignals();
    if (!RenameOver(temporary_, renamedTo_, cause)) {
        // Done here and not through Remove, which would wait for the lock that this thread already
        // holds.
        std::error_code ignored;
        fs::remove_all(PathFromUtf8(temporary_), ignored);
        error = target_ + ": " + cause;
    }
    ForgetTemporary(ticket_);
    ticket_ = -1;
    return cause.empty();
}

void TemporaryOutput::Remove()
{
    if (stream_)
        std::fclose(std::exchange(stream_, nullptr));
    if (ticket_ < 0)
        return;
    const auto hold = HoldOffSignals();
    std::error_code ignored;
    fs::remove_all(PathFromUtf8(temporary_), ignored);
    ForgetTemporary(ticket_);
    ticket_ = -1;
}

std::FILE* MakeFileInside(const std::string& folder, const std::string& name, std::string& error)
{
    // The lock is let go once the file is made, so writing to it does not hold up a signal.
    const auto hold = HoldOffSignals();
    return CreateNewFile(folder + "/" + name, error);
}
