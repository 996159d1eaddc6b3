#pragma once

#include <string>

namespace quoralt {

// A temporary file in the target's folder that takes the target's name only
// when Commit is called, so a failed run leaves no output behind and an
// existing target stays as it was.
class ReplacingOutputFile {
public:
    // Throws Error("Cannot create file \"<full target path>\". <reason>").
    explicit ReplacingOutputFile(const std::string& target);
    ~ReplacingOutputFile();  // removes the temporary file unless committed
    ReplacingOutputFile(const ReplacingOutputFile&) = delete;
    ReplacingOutputFile& operator=(const ReplacingOutputFile&) = delete;

    const std::string& TemporaryPath() const { return temporary_; }
    const std::string& TargetPath() const { return target_; }

    // Renames the temporary file to the target. Throws Error on failure.
    void Commit();

    // A writer's message names the temporary file; the user knows the target.
    std::string InTermsOfTarget(const std::string& message) const;

private:
    std::string target_;
    std::string temporary_;
    bool committed_ = false;
};

// Makes an interrupted run remove its temporary file, and makes a file-size
// limit a short write instead of a fatal signal.
void InstallOutputFileSignalHandlers();

}  // namespace quoralt
