#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/Error.h"
#include "image/RasterImage.h"

namespace quoralt::readers {

// Largest side accepted from any file; keeps size arithmetic far from overflow.
constexpr std::int64_t MaxSide = 1'000'000;
// Largest pixel count accepted (1.5 GiB of pixels): a forged header must not
// make us claim the machine's memory.
constexpr std::int64_t MaxPixels = std::int64_t{1} << 29;

// Owns an open file for reading.
class InputFile {
public:
    InputFile(const std::string& path);  // throws ReadError when it cannot be opened
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::FILE* Handle() const { return file_; }
    const std::string& Path() const { return path_; }
    // Size of the whole file in bytes.
    std::int64_t Size() const { return size_; }
    // Reads exactly count bytes or throws ReadError(truncatedWhat).
    void ReadExactly(void* data, std::size_t count, const char* truncatedWhat);

private:
    static constexpr std::size_t BufferSize = 1 << 20;
    std::unique_ptr<char[]> buffer_;  // declared before the file: freed after it closes
    std::FILE* file_ = nullptr;
    std::string path_;
    std::int64_t size_ = 0;
};

// The one error text of the readers; the error carries the path and, unless told
// otherwise, says the content was unreadable.
[[noreturn]] void ThrowReadError(const std::string& path, const std::string& reason,
                                 ErrorKind kind = ErrorKind::BadData);

// An image of the given size, or ReadError when the size is unusable or the
// memory cannot be had.
RasterImage AllocateImage(const std::string& path, std::int64_t width, std::int64_t height);

// The size a binary PPM declares, checked against the file's length; the file is
// left at the first pixel byte.
struct PpmHeader {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};
PpmHeader ReadPpmHeader(InputFile& file);
// One PPM row (red, green, blue) turned into the image's byte order, in place.
void PpmRowToBgr(std::uint8_t* row, std::size_t bytes);

RasterImage ReadPng(InputFile& file);
RasterImage ReadPpm(InputFile& file);
RasterImage ReadBmp(InputFile& file);

}  // namespace quoralt::readers
