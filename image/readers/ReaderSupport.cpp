/*
 * Holds what the image decoders share: opening a file, reading from it, allocating a picture and
 * wording errors. InputFile keeps the handle, its buffer and its size together, and AllocateImage
 * applies the size limits before any pixel memory is requested. Failures leave through
 * ThrowReadError, so they have one form and carry the path.
 */
#include "image/readers/ReaderSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "base/Error.h"

namespace quoralt::readers {

void ThrowReadError(const std::string& path, const std::string& reason, ErrorKind kind) {
    throw Error("Cannot read image \"" + path + "\": " + reason, kind, path);
}

InputFile::InputFile(const std::string& path) : path_(path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        ThrowReadError(path, std::strerror(errno), ErrorKind::FileAccess);
    }
    struct stat info {};
    if (::fstat(::fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        // The destructor does not run when a constructor throws, so the handle is closed here.
        std::fclose(file_);
        file_ = nullptr;
        ThrowReadError(path,
                       S_ISDIR(info.st_mode) ? "it is a folder"
                       : error != 0          ? std::strerror(error)
                                             : "not a regular file",
                       ErrorKind::FileAccess);
    }
    size_ = static_cast<std::int64_t>(info.st_size);
    // Rows are read one at a time; a large buffer keeps that to few system calls.
    // glibc ignores the size when it is to allocate the buffer itself, so it is ours:
    // no larger than the file, and left unfilled, so a small file costs little.
    const std::size_t bufferSize =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(size_, 0)), 1, BufferSize);
    // A 5,000-byte file gets 5,000 bytes, a larger one at most 1 MiB, and an empty one a single
    // byte.
    buffer_ = std::make_unique_for_overwrite<char[]>(bufferSize);
    // Must come before the first read from the stream.
    std::setvbuf(file_, buffer_.get(), _IOFBF, bufferSize);
}

// buffer_ is freed after this body has run, so the stream still has its buffer while it closes.
InputFile::~InputFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void InputFile::ReadExactly(void* data, std::size_t count, const char* truncatedWhat) {
    if (std::fread(data, 1, count, file_) != count) {
        // A short read has two causes: a device error is reported as FileAccess with the system's
        // text, a plain end of file as bad data.
        if (std::ferror(file_)) ThrowReadError(path_, std::strerror(errno), ErrorKind::FileAccess);
        ThrowReadError(path_, truncatedWhat);
    }
}

RasterImage AllocateImage(const std::string& path, std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) {
        ThrowReadError(path, "the image has no pixels");
    }
    // Sides are checked before the product, so the product is at most 10^12 and cannot overflow,
    // and both sides fit an int below.
    if (width > MaxSide || height > MaxSide) {
        ThrowReadError(path,
                       "the image is " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels, more than " + std::to_string(MaxSide) + " on a side",
                       ErrorKind::TooLarge);
    }
    // Sides can pass while the area does not: 30,000 x 20,000 is 600,000,000 pixels, above the
    // limit of 536,870,912.
    if (width * height > MaxPixels) {
        ThrowReadError(path,
                       "the image is " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels, more than " + std::to_string(MaxPixels) + " pixels in all",
                       ErrorKind::TooLarge);
    }
    // Either exception can mean that the pixels do not fit in memory; both become the same
    // TooLarge error, so callers see no bare standard exception for them.
    try {
        return RasterImage(static_cast<int>(width), static_cast<int>(height));
    } catch (const std::bad_alloc&) {
        ThrowReadError(
            path,
            "not enough memory for " + std::to_string(width) + " x " + std::to_string(height) + " pixels",
            ErrorKind::TooLarge);
    } catch (const std::length_error&) {
        ThrowReadError(
            path,
            "not enough memory for " + std::to_string(width) + " x " + std::to_string(height) + " pixels",
            ErrorKind::TooLarge);
    }
}

}  // namespace quoralt::readers
