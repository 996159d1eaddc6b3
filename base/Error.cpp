/*
 * Builds the program's exception, which carries a kind and a path beside its message, and names
 * the kinds for logs.
 */
#include "base/Error.h"

#include <utility>

namespace quoralt {

Error::Error(const std::string& message, ErrorKind kind, std::string path)
    : std::runtime_error(message), kind_(kind), path_(std::move(path)) {}

// The switch has no default, so a compiler can warn when a new kind lacks a name.
const char* ErrorKindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Unspecified:
            return "unspecified";
        case ErrorKind::InvalidInput:
            return "invalid input";
        case ErrorKind::FileAccess:
            return "file access";
        case ErrorKind::BadData:
            return "bad data";
        case ErrorKind::TooLarge:
            return "too large";
        case ErrorKind::Unsupported:
            return "unsupported";
        case ErrorKind::WrongState:
            return "wrong state";
        case ErrorKind::Browser:
            return "browser";
    }
    // Reached only by a value that matches no case, such as a number cast to ErrorKind.
    return "unknown";
}

}  // namespace quoralt
