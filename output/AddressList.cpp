#include "output/AddressList.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "base/Error.h"

namespace quoralt {
namespace {

constexpr char kEndOfFile = 26;

[[noreturn]] void ThrowInputOutputError(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            throw Error("File not found");
        case EACCES:
        case EPERM:
        case EWOULDBLOCK:
            throw Error("File access denied");
        default:
            throw Error("I/O error " + std::to_string(error));
    }
}

// Closes the file on every way out.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& fileName) : fd_(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) {
            ThrowInputOutputError(errno);
        }
        // Others may read it meanwhile, but a writer holding it is refused, as we are.
        if (::flock(fd_, LOCK_SH | LOCK_NB) != 0) {
            ThrowInputOutputError(errno);
        }
    }
    ~ReadOnlyFile() { ::close(fd_); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    std::string ReadAll() const {
        std::string content;
        char buffer[65536];
        for (;;) {
            const ssize_t count = ::read(fd_, buffer, sizeof buffer);
            if (count < 0) {
                if (errno == EINTR) {
                    continue;
                }
                ThrowInputOutputError(errno);
            }
            if (count == 0) {
                return content;
            }
            const std::string_view chunk(buffer, static_cast<std::size_t>(count));
            const std::size_t end = chunk.find(kEndOfFile);
            if (end != std::string_view::npos) {
                content.append(chunk.substr(0, end));
                return content;  // nothing after Ctrl+Z is read
            }
            content.append(chunk);
        }
    }

private:
    int fd_;
};

}  // namespace

std::vector<std::string> ParseAddressList(std::string_view text) {
    const std::size_t end = text.find(kEndOfFile);
    if (end != std::string_view::npos) {
        text = text.substr(0, end);
    }
    std::vector<std::string> addresses;
    std::size_t at = 0;
    do {
        std::string address;
        while (at < text.size() && text[at] != '\n') {
            // Every carriage return goes: before a line feed it is part of the line end,
            // elsewhere it is dropped and the line goes on.
            if (text[at] != '\r') {
                address.push_back(text[at]);
            }
            ++at;
        }
        addresses.push_back(std::move(address));
        if (at < text.size()) {
            ++at;  // past the line feed
        }
    } while (at < text.size());
    return addresses;
}

std::vector<std::string> ReadAddressListFile(const std::string& fileName) {
    if (fileName.empty()) {
        ThrowInputOutputError(ENOENT);
    }
    const ReadOnlyFile file(fileName);
    return ParseAddressList(file.ReadAll());
}

}  // namespace quoralt
