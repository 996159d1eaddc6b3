#pragma once

#include <stdexcept>
#include <string>

namespace quoralt {

// What failed, so callers and tests tell failures apart without reading the text.
// New kinds are added at the end.
enum class ErrorKind {
    Unspecified,   // no finer class given
    InvalidInput,  // a value, option or argument of the wrong form or out of range
    FileAccess,    // a file or folder could not be created, opened, read or written
    BadData,       // a file's or a stored value's content is unreadable
    TooLarge,      // a size beyond what the program or a format can hold
    Unsupported,   // something the program does not do
    WrongState,    // a command that does not fit the present state
    Browser,       // the browser failed, did not answer in time or was closed
};

// The one failure type of the program. Its message is the text the user sees;
// Kind() says what failed and Path() names the file where there is one.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, ErrorKind kind = ErrorKind::Unspecified,
                   std::string path = {});

    ErrorKind Kind() const noexcept { return kind_; }
    // The file or folder the failure is about; empty when there is none.
    const std::string& Path() const noexcept { return path_; }

private:
    ErrorKind kind_;
    std::string path_;
};

// The kind's name, for logs and test output.
const char* ErrorKindName(ErrorKind kind);

}  // namespace quoralt
