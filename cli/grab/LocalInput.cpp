/*
 * Turns local input into what a browser can load: paths into file: addresses, and standard input
 * into text. HoldStandardInput has to run before the worker is started, since the worker inherits
 * descriptor 0 and reads the held copy from it with ReadStandardInput. Both read through ReadAll,
 * so the size limit applies on either side.
 */
#include "cli/grab/LocalInput.h"

#include <glib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/Error.h"

namespace quoralt {
namespace {

// HTML larger than this on standard input is taken for a mistake (a binary piped in).
constexpr std::size_t LargestInput = 256 * 1024 * 1024;

std::string FileAddress(const std::filesystem::path& path) {
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (uri == nullptr) {
        const std::string why = error != nullptr ? error->message : "no file address for it";
        g_clear_error(&error);
        throw Error("cannot name " + path.string() + " as an address: " + why, ErrorKind::InvalidInput,
                    path.string());
    }
    std::string address = uri;
    g_free(uri);
    return address;
}

// stat follows links, so a link to a regular file counts; a folder, a missing name or a failed
// stat does not.
bool IsRegularFile(const std::string& name) {
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string ReadAll(int fd, const char* what) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            throw Error(std::string("cannot read ") + what + ": " + std::strerror(errno),
                        ErrorKind::FileAccess);
        }
        if (count == 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(count));
        // Checked after each piece, so the text passes the limit by at most one buffer, and
        // exactly 256 MB is still accepted.
        if (text.size() > LargestInput) {
            throw Error(std::string(what) + " holds more than 256 MB; that is no page", ErrorKind::BadData);
        }
    }
}

}  // namespace

std::vector<std::string> AddressesOfArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> addresses;
    for (const std::string& argument : arguments) {
        // "-" stays as it is even when a file has that name; such a file can be given as "./-".
        if (argument != StandardInputArgument && argument.find("://") == std::string::npos &&
            IsRegularFile(argument)) {
            addresses.push_back(FileAddress(std::filesystem::absolute(argument).lexically_normal()));
        } else {
            addresses.push_back(argument);
        }
    }
    return addresses;
}

// Writing leaves the memory file's offset at its end, and dup2 shares that offset, so it is
// rewound first; otherwise the worker would read nothing.
void HoldStandardInput() {
    const std::string html = ReadAll(STDIN_FILENO, "standard input");
    const int memory = ::memfd_create("quoralt-grab-input", MFD_CLOEXEC);
    if (memory < 0) {
        throw Error(std::string("cannot hold standard input: ") + std::strerror(errno),
                    ErrorKind::FileAccess);
    }
    std::size_t written = 0;
    while (written < html.size()) {
        const ssize_t count = ::write(memory, html.data() + written, html.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            // Saved first, as close may change errno before the message is made.
            const int error = errno;
            ::close(memory);
            throw Error(std::string("cannot hold standard input: ") + std::strerror(error),
                        ErrorKind::FileAccess);
        }
        written += static_cast<std::size_t>(count);
    }
    // dup2 gives a descriptor without close-on-exec, so the worker inherits it.
    const bool placed = ::lseek(memory, 0, SEEK_SET) == 0 && ::dup2(memory, STDIN_FILENO) == STDIN_FILENO;
    const int error = errno;
    ::close(memory);
    if (!placed) {
        throw Error(std::string("cannot hold standard input: ") + std::strerror(error),
                    ErrorKind::FileAccess);
    }
}

std::string ReadStandardInput() { return ReadAll(STDIN_FILENO, "standard input"); }

std::string CurrentFolderAddress() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) {
        folder = "/";
    }
    std::string address = FileAddress(folder);
    if (address.back() != '/') {
        address += '/';
    }
    return address;
}

}  // namespace quoralt
