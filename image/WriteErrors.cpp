/*
 * Builds the error for an output that stopped taking bytes.
 */
#include "image/WriteErrors.h"

#include <cstring>

#include "image/OutputStream.h"

namespace quoralt {

Error ShortWriteError(const std::string& path, int savedErrno) {
    // Copied into a string before FullPathOf runs, since a later strerror call may reuse the
    // buffer it returned.
    const std::string reason =
        savedErrno != 0 ? std::strerror(savedErrno) : "The output accepted fewer bytes than given";
    if (path.empty()) {
        return Error("Cannot write the output. " + reason, ErrorKind::FileAccess);
    }
    const std::string fullPath = FullPathOf(path);
    return Error("Cannot write file \"" + fullPath + "\". " + reason, ErrorKind::FileAccess, fullPath);
}

}  // namespace quoralt
