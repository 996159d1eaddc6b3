#include "image/OutputStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "base/Error.h"

namespace quoralt {

bool WriteChecked(OutputStream& stream, const void* data, std::size_t count, bool& ioAborted) {
    if (stream.Write(data, count) < count) {
        ioAborted = true;
        return false;
    }
    return true;
}

std::size_t MemoryOutputStream::Write(const void* data, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::size_t end = position_ + count;
    if (end > bytes_.size()) {
        bytes_.resize(end);
    }
    std::copy(bytes, bytes + count, bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ = end;
    return count;
}

void MemoryOutputStream::Seek(std::int64_t position) {
    position_ = static_cast<std::size_t>(std::max<std::int64_t>(position, 0));
}

std::vector<std::uint8_t> MemoryOutputStream::TakeBytes() {
    position_ = 0;
    return std::exchange(bytes_, {});
}

std::size_t CountingOutputStream::Write(const void*, std::size_t count) {
    position_ += static_cast<std::int64_t>(count);
    return count;
}

std::string FullPathOf(const std::string& fileName) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(fileName, ignored);
    return absolute.empty() ? fileName : absolute.lexically_normal().string();
}

FileOutputStream::FileOutputStream(const std::string& fileName) : fullPath_(FullPathOf(fileName)) {
    auto fail = [this](int error) {
        throw Error("Cannot create file \"" + fullPath_ + "\". " + std::strerror(error),
                    ErrorKind::FileAccess, fullPath_);
    };
    if (fileName.empty()) {
        fail(ENOENT);
    }
    fd_ = ::open(fullPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        fail(errno);
    }
    // Not shared while written: a second writer of the same file is refused.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        fail(error);
    }
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd_, 0) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        fail(error);
    }
}

FileOutputStream::~FileOutputStream() { Close(); }

void FileOutputStream::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::size_t FileOutputStream::Write(const void* data, std::size_t count) {
    if (fd_ < 0) {
        return 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t written = 0;
    while (written < count) {
        const ssize_t n = ::pwrite(fd_, bytes + written, count - written, static_cast<off_t>(position_));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
        position_ += n;
    }
    return written;
}

void FileOutputStream::Seek(std::int64_t position) { position_ = std::max<std::int64_t>(position, 0); }

}  // namespace quoralt
