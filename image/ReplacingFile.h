#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Error.h"
#include "image/PendingTemporaries.h"

namespace quoralt {

// A temporary file in the target's folder that takes the target's name only
// when Commit is called, so a failed write leaves no output behind and an
// existing target stays as it was. Every output file of the program is written
// through one: a writer fills TemporaryPath(), then Commit renames it.
class ReplacingFile {
public:
    // Throws Error("Cannot create file \"<full target path>\". <reason>", FileAccess,
    // <full target path>). Any number may be alive at once. A target that is a device or a pipe is written in
    // place: TemporaryPath() is the target.
    explicit ReplacingFile(const std::string& target);
    ~ReplacingFile();  // removes the temporary file unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const std::string& TemporaryPath() const { return temporary_; }
    const std::string& TargetPath() const { return target_; }

    // Renames the temporary file to the target. Throws Error on failure.
    void Commit();
    // For a name the program chose: takes the target's name only while no file has it,
    // and otherwise the next name freeName gives for the one found taken, so even a file
    // made under that name a moment ago by another process is never replaced.
    // TargetPath() is then the name taken. Throws Error on failure.
    void CommitAsNewFile(const std::function<std::string(const std::string& taken)>& freeName);

    // A writer's message names the temporary file; the user knows the target.
    std::string InTermsOfTarget(const std::string& message) const;
    // The same error with the target in its message and path; the kind is kept.
    Error InTermsOfTarget(const Error& error) const;

private:
    void Committed();

    std::string target_;
    std::string temporary_;
    bool committed_ = false;
    int pendingSlot_ = UntrackedTemporary;  // where an interrupt finds the temporary file
};

// Writes contents as the whole file through a ReplacingFile, on the disk before it
// takes the target's name. Leaves the target as it was when any step fails: throws
// Error("Cannot create file ...") when the file cannot be made, ShortWriteError
// (image/WriteErrors.h) when the disk does not take the contents.
void WriteFileReplacing(const std::string& target, std::string_view contents);

// Makes an interrupted run (SIGINT, SIGTERM, SIGHUP) remove the temporary files of
// every ReplacingFile alive, and makes a file-size limit a short write instead of a
// fatal signal.
void InstallOutputFileSignalHandlers();

}  // namespace quoralt
