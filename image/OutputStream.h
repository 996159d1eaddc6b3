#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quoralt {

// An append-and-seek byte sink for the writers. Write reports how many bytes
// the sink accepted; fewer than asked means the output is full or broken.
class OutputStream {
public:
    virtual ~OutputStream() = default;
    virtual std::size_t Write(const void* data, std::size_t count) = 0;
    // Bytes from the start of the output to the current position.
    virtual std::int64_t Position() const = 0;
    virtual void Seek(std::int64_t position) = 0;
    // Hands bytes still held in a buffer to the output. False when the output did
    // not take them all; a buffered stream may only find a full disk here.
    virtual bool Flush() { return true; }
    // The file behind the stream, for messages; empty when there is none.
    virtual std::string Path() const { return {}; }
};

// Writes count bytes; throws ShortWriteError (image/WriteErrors.h) with the stream's
// path when the stream takes fewer.
void WriteChecked(OutputStream& stream, const void* data, std::size_t count);

// Flushes the stream; throws ShortWriteError when the output did not take every byte.
// Every writer ends with it: a buffered short write is only seen here.
void FlushChecked(OutputStream& stream);

// Grows a byte vector; never short.
class MemoryOutputStream : public OutputStream {
public:
    std::size_t Write(const void* data, std::size_t count) override;
    std::int64_t Position() const override { return static_cast<std::int64_t>(position_); }
    void Seek(std::int64_t position) override;

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t> TakeBytes();
    // Room for at least this many bytes, so that a large output is not copied as it
    // grows. Memory not written to costs nothing.
    void Reserve(std::size_t bytes);

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// Only counts; for sizes and offsets without keeping the bytes.
class CountingOutputStream : public OutputStream {
public:
    std::size_t Write(const void*, std::size_t count) override;
    std::int64_t Position() const override { return position_; }
    void Seek(std::int64_t position) override { position_ = position; }

private:
    std::int64_t position_ = 0;
};

// A file created (or emptied) for reading and writing and locked against other
// writers while it is open. Creation failure throws
// Error("Cannot create file \"<full path>\". <system reason>").
// Small writes are gathered in a buffer so that a writer may hand over one row
// at a time. Once the file refused bytes, every later write and flush fails and
// errno is set again to the system's reason.
class FileOutputStream : public OutputStream {
public:
    static constexpr std::size_t BufferSize = 256 * 1024;

    explicit FileOutputStream(const std::string& fileName);
    ~FileOutputStream() override;
    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;

    std::size_t Write(const void* data, std::size_t count) override;
    std::int64_t Position() const override {
        return bufferStart_ + static_cast<std::int64_t>(buffer_.size());
    }
    void Seek(std::int64_t position) override;
    bool Flush() override;

    // Forgets buffered bytes and a refused write and goes back to the start, for
    // writing the whole file again once the output may take it.
    void Restart();
    // Flushes and closes the file; later writes accept nothing. Safe to call twice.
    void Close();
    const std::string& FullPath() const { return fullPath_; }
    std::string Path() const override { return fullPath_; }

private:
    // Writes bytes at the given offset; false (and error_ set) when the file takes fewer.
    bool WriteAt(const std::uint8_t* bytes, std::size_t count, std::int64_t offset);

    int fd_ = -1;
    std::int64_t bufferStart_ = 0;  // file offset of the buffer's first byte
    std::vector<std::uint8_t> buffer_;
    int error_ = 0;  // the system's reason of the first refused write; 0 while none
    std::string fullPath_;
};

// The absolute form of a file name, as the error texts show it.
std::string FullPathOf(const std::string& fileName);

}  // namespace quoralt
