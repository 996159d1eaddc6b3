#include "image/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "image/OutputStream.h"
#include "image/PendingTemporaries.h"
#include "image/WriteErrors.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;

void RemovePendingAndDie(int signalNumber) {
    RemovePendingTemporaries();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

[[noreturn]] void CannotCreate(const std::string& fullPath, const std::string& reason) {
    throw Error("Cannot create file \"" + fullPath + "\". " + reason, ErrorKind::FileAccess, fullPath);
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

void InstallOutputFileSignalHandlers() {
    for (const int signalNumber : TerminationSignals) {
        std::signal(signalNumber, RemovePendingAndDie);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

ReplacingFile::ReplacingFile(const std::string& target) : target_(FullPathOf(target)) {
    std::error_code error;
    // Writing through a link replaces the file it points to, not the link.
    if (fs::is_symlink(target_, error)) {
        const fs::path resolved = fs::weakly_canonical(target_, error);
        if (!error) {
            target_ = resolved.string();
        }
    }
    const fs::file_status status = fs::status(target_, error);
    if (fs::is_directory(status)) {
        CannotCreate(target_, std::strerror(EISDIR));
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A device or a pipe cannot be replaced by a rename; it is written in place.
        temporary_ = target_;
        committed_ = true;
        return;
    }
    const fs::path targetPath(target_);
    std::string pattern =
        (targetPath.parent_path() / ("." + targetPath.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = -1;
    int createError = 0;
    {
        // Created and registered before an interrupt can end the run in between.
        const HeldTerminationSignals held;
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        createError = errno;
        if (fd >= 0) {
            pendingSlot_ = RegisterPendingTemporary(name.data());
        }
    }
    if (fd < 0) {
        CannotCreate(target_, std::strerror(createError));
    }
    // mkstemp makes the file private; the result gets the permissions of the file it
    // replaces, or the usual ones.
    struct stat existing {};
    ::fchmod(fd,
             ::stat(target_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~CurrentUmask()));
    ::close(fd);
    temporary_ = name.data();
}

ReplacingFile::~ReplacingFile() {
    // Removed before it is forgotten: an interrupt in between only repeats the unlink.
    if (!committed_) {
        ::unlink(temporary_.c_str());
    }
    UnregisterPendingTemporary(pendingSlot_);
}

void ReplacingFile::CommitAsNewFile(const std::function<std::string(const std::string& taken)>& freeName) {
    if (temporary_ == target_) {
        return;  // written in place
    }
    // Enough for other processes saving under the same names at the same moment.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
            Committed();
            return;
        }
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without the flag: a hard link fails just as surely on a taken name.
            if (::link(temporary_.c_str(), target_.c_str()) == 0) {
                ::unlink(temporary_.c_str());
                Committed();
                return;
            }
            if (errno != EEXIST) {
                // Nor links: the name is looked at just before the rename, as best it can be.
                struct stat taken {};
                if (::lstat(target_.c_str(), &taken) == 0) {
                    errno = EEXIST;
                } else {
                    Commit();
                    return;
                }
            }
        }
        if (errno != EEXIST) {
            CannotCreate(target_, std::strerror(errno));
        }
        target_ = FullPathOf(freeName(target_));
    }
    CannotCreate(target_, std::strerror(EEXIST));
}

void ReplacingFile::Committed() {
    committed_ = true;
    UnregisterPendingTemporary(std::exchange(pendingSlot_, UntrackedTemporary));
}

void ReplacingFile::Commit() {
    if (temporary_ == target_) {
        return;  // written in place
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        CannotCreate(target_, std::strerror(errno));
    }
    Committed();
}

std::string ReplacingFile::InTermsOfTarget(const std::string& message) const {
    std::string result = message;
    for (std::size_t at = result.find(temporary_); at != std::string::npos;
         at = result.find(temporary_, at + target_.size())) {
        result.replace(at, temporary_.size(), target_);
    }
    return result;
}

Error ReplacingFile::InTermsOfTarget(const Error& error) const {
    return Error(InTermsOfTarget(std::string(error.what())), error.Kind(), InTermsOfTarget(error.Path()));
}

void WriteFileReplacing(const std::string& target, std::string_view contents) {
    ReplacingFile output(target);
    const int fd = ::open(output.TemporaryPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        CannotCreate(output.TargetPath(), std::strerror(errno));
    }
    std::size_t written = 0;
    int error = 0;
    while (written < contents.size() && error == 0) {
        const ssize_t count = ::write(fd, contents.data() + written, contents.size() - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
        } else if (count == 0 || errno != EINTR) {
            error = count == 0 ? ENOSPC : errno;
        }
    }
    // On the disk before the rename: a crash leaves the old file or the new one.
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        throw ShortWriteError(output.TargetPath(), error);
    }
    output.Commit();
}

}  // namespace quoralt
