/*
 * Implements the byte sinks the writers use, plus wrappers that turn a short write or a refused
 * flush into an exception carrying errno. The file sink gathers small writes in a buffer whose
 * first byte belongs at bufferStart_, and writes by explicit offset, so the descriptor's own
 * position plays no part. Its first refusal stays in error_ and fails later writes and flushes
 * until Restart clears it.
 */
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
#include "image/LargePages.h"
#include "image/WriteErrors.h"

namespace quoralt {

void WriteChecked(OutputStream& stream, const void* data, std::size_t count) {
    // Cleared first, so that a stream which reports a short write without setting errno does not
    // pass on a stale reason.
    errno = 0;
    if (stream.Write(data, count) < count) {
        throw ShortWriteError(stream.Path(), errno);
    }
}

void FlushChecked(OutputStream& stream) {
    errno = 0;
    if (!stream.Flush()) {
        throw ShortWriteError(stream.Path(), errno);
    }
}

std::size_t MemoryOutputStream::Write(const void* data, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (position_ == bytes_.size()) {
        // Appending: no zero-filling of bytes that are overwritten at once.
        bytes_.insert(bytes_.end(), bytes, bytes + count);
        position_ += count;
        return count;
    }
    // Overwrites in place and grows only for the part past the end. After a seek beyond the end
    // the gap is zero-filled: 2 bytes at position 10 of a 4-byte vector give 12 bytes, with 4 to 9
    // zero.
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

void MemoryOutputStream::Reserve(std::size_t bytes) {
    bytes_.reserve(bytes);
    // Advice covers the capacity, not the size, since the reserved room is what later writes will
    // touch.
    AskForLargePages(bytes_.data(), bytes_.capacity());
}

std::vector<std::uint8_t> MemoryOutputStream::TakeBytes() {
    // The position goes back together with the bytes; otherwise the next write would zero-fill up
    // to the old position.
    position_ = 0;
    return std::exchange(bytes_, {});
}

std::size_t CountingOutputStream::Write(const void*, std::size_t count) {
    position_ += static_cast<std::int64_t>(count);
    return count;
}

std::string FullPathOf(const std::string& fileName) {
    // The error_code overload reports failure without throwing for it; the name is then shown as
    // it was given.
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
    // Opened without O_TRUNC: the file is emptied only once the lock is held, so a refused second
    // writer does not wipe what the first has written.
    fd_ = ::open(fullPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        fail(errno);
    }
    // Not shared while written: a second writer of the same file is refused.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close may overwrite errno.
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        fail(error);
    }
    struct stat info {};
    // Only regular files are cut; ftruncate fails on devices such as /dev/null, which can still be
    // written to.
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
        // The result is dropped here, and the destructor takes this path too; a caller that must
        // know whether the last bytes arrived flushes before closing.
        Flush();
        ::close(fd_);
        fd_ = -1;
    }
}

bool FileOutputStream::WriteAt(const std::uint8_t* bytes, std::size_t count, std::int64_t offset) {
    std::size_t written = 0;
    // pwrite may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated, and a result of zero is recorded as a full disk, since errno
    // gives no reason for it.
    while (written < count) {
        const ssize_t n = ::pwrite(fd_, bytes + written, count - written, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            return false;
        }
        written += static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool FileOutputStream::Flush() {
    if (error_ != 0) {
        errno = error_;
        return false;
    }
    if (fd_ < 0 || buffer_.empty()) {
        // With nothing buffered a flush succeeds, even on a closed file.
        return buffer_.empty();
    }
    const bool written = WriteAt(buffer_.data(), buffer_.size(), bufferStart_);
    // Advances even after a failure, so Position() is the same before and after a flush: start 100
    // with 50 buffered becomes start 150 with none.
    bufferStart_ += static_cast<std::int64_t>(buffer_.size());
    buffer_.clear();
    if (!written) {
        errno = error_;
    }
    return written;
}

std::size_t FileOutputStream::Write(const void* data, std::size_t count) {
    if (fd_ < 0 || error_ != 0) {
        errno = fd_ < 0 ? EBADF : error_;
        return 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Flushing before the buffer would overflow also guarantees that it is empty when a large
    // block goes straight to the file, so bufferStart_ is the right offset for that block.
    if (buffer_.size() + count > BufferSize && !Flush()) {
        return 0;
    }
    if (count >= BufferSize) {
        // Large blocks go straight to the file; copying them would only cost time.
        if (!WriteAt(bytes, count, bufferStart_)) {
            errno = error_;
            return 0;
        }
        bufferStart_ += static_cast<std::int64_t>(count);
        return count;
    }
    // Reserved on the first small write; clear() keeps the capacity, so later rounds do not
    // allocate again.
    if (buffer_.capacity() < BufferSize) {
        buffer_.reserve(BufferSize);
    }
    buffer_.insert(buffer_.end(), bytes, bytes + count);
    return count;
}

void FileOutputStream::Restart() {
    // Dropped, not flushed: these bytes belong to the pass being abandoned.
    buffer_.clear();
    error_ = 0;
    bufferStart_ = 0;
}

void FileOutputStream::Seek(std::int64_t position) {
    // The buffer stands for one contiguous range, so it must be written out before its start
    // moves.
    if (!buffer_.empty()) {
        Flush();  // a refused flush is remembered and reported by the next write or flush
    }
    bufferStart_ = std::max<std::int64_t>(position, 0);
}

}  // namespace quoralt
