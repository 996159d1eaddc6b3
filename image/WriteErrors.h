#pragma once

#include <string>

#include "base/Error.h"

namespace quoralt {

// The one error for an output that did not take every byte written to it (a full
// disk, a file-size limit, a broken device):
// Error("Cannot write file \"<full path>\". <reason>", ErrorKind::FileAccess, <full path>).
// The reason is strerror(savedErrno), or "The output accepted fewer bytes than given"
// when savedErrno is 0 (the output stopped taking bytes without saying why). Without
// a path (an output in memory) the text is "Cannot write the output. <reason>".
Error ShortWriteError(const std::string& path, int savedErrno);

}  // namespace quoralt
