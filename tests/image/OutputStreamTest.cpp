/*
 * Tests the file and memory output streams: what ends up in them after writes and seeks, and how
 * failures are reported. The file tests write through a stream in an inner block and look at the
 * file after the block has destroyed the stream. Failures are provoked with a folder that does not
 * exist and with /dev/full, and are compared by message, kind and path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Error.h"
#include "image/OutputStream.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;

TEST(FileOutputStream, ReplacesAnExistingFile) {
    const fs::path path = fs::temp_directory_path() / ("quoralt-stream-" + std::to_string(::getpid()));
    // The temporary stream closes at the end of this statement, so the old contents are on disk
    // before the file is opened again.
    std::ofstream(path) << "old contents that are longer";
    {
        FileOutputStream stream(path.string());
        EXPECT_NO_THROW(WriteChecked(stream, "new", 3));
        EXPECT_EQ(stream.Position(), 3);
    }
    // Exactly three bytes: the longer old contents were cut off, not just overwritten at the
    // front.
    EXPECT_EQ(fs::file_size(path), 3u);
    fs::remove(path);
}

TEST(FileOutputStream, CreationFailureNamesTheFullPathAndTheReason) {
    try {
        FileOutputStream stream("/nonexistent-folder/x.jpg");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot create file \"/nonexistent-folder/x.jpg\". No such file or directory");
        EXPECT_EQ(error.Kind(), ErrorKind::FileAccess);
        EXPECT_EQ(error.Path(), "/nonexistent-folder/x.jpg");
    }
}

// A buffered refusal shows either at a later write or at the final flush; both throw
// the one short-write error with the file's path, whatever the size of the writes.
TEST(FileOutputStream, AFullDiskIsAnErrorAtAWriteOrTheFlush) {
    // The sizes cover small writes that can wait in the buffer until the flush, a first write that
    // just fits so that the second overflows it, and writes larger than the whole buffer.
    for (const std::size_t count :
         {std::size_t{3}, FileOutputStream::BufferSize - 1, FileOutputStream::BufferSize * 2}) {
        SCOPED_TRACE(count);
        // Linux lets this device be opened but fails each write to it with "no space left".
        FileOutputStream stream("/dev/full");
        const std::vector<char> bytes(count, 'x');
        try {
            WriteChecked(stream, bytes.data(), bytes.size());
            WriteChecked(stream, bytes.data(), bytes.size());
            FlushChecked(stream);
            FAIL() << "no error";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "Cannot write file \"/dev/full\". No space left on device");
            EXPECT_EQ(error.Kind(), ErrorKind::FileAccess);
            EXPECT_EQ(error.Path(), "/dev/full");
        }
        // Once refused, nothing is accepted any more.
        EXPECT_EQ(stream.Write("a", 1), 0u);
    }
}

// Many small writes, a seek back across the buffer and a rewrite: the file holds
// exactly what a plain sequence of writes would leave.
TEST(FileOutputStream, BufferedWritesAndSeeksKeepTheBytesInPlace) {
    const fs::path path = fs::temp_directory_path() / ("quoralt-buffered-" + std::to_string(::getpid()));
    std::string expected;
    {
        FileOutputStream stream(path.string());
        for (int i = 0; i < 200000; ++i) {
            // The letter and the two low bytes of the counter make every row different, so a
            // misplaced one shows. Row 300 is 'o', 44, 1: 300 % 26 is 14, and 300 is 256 + 44.
            const char row[3] = {static_cast<char>('a' + i % 26), static_cast<char>(i),
                                 static_cast<char>(i >> 8)};
            WriteChecked(stream, row, 3);
            expected.append(row, 3);
        }
        // Larger than the buffer by 17 bytes, so it cannot fit in one piece.
        const std::vector<char> block(FileOutputStream::BufferSize + 17, 'B');
        WriteChecked(stream, block.data(), block.size());
        expected.append(block.begin(), block.end());
        const std::int64_t end = stream.Position();
        EXPECT_EQ(end, static_cast<std::int64_t>(expected.size()));
        // Offset 5 is the last byte of the second row, so the four bytes replace that one and the
        // whole third row, long after they were first written.
        stream.Seek(5);
        WriteChecked(stream, "HEAD", 4);
        expected.replace(5, 4, "HEAD");
        // Back to the old end, or the tail would overwrite the bytes after HEAD.
        stream.Seek(end);
        WriteChecked(stream, "tail", 4);
        expected += "tail";
        EXPECT_NO_THROW(FlushChecked(stream));
    }
    std::ifstream in(path, std::ios::binary);
    const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared as a bool, so a failure does not print more than 600,000 bytes.
    EXPECT_TRUE(contents == expected);
    fs::remove(path);
}

TEST(MemoryOutputStream, SeekAndOverwrite) {
    MemoryOutputStream stream;
    stream.Write("abcdef", 6);
    stream.Seek(1);
    stream.Write("XY", 2);
    // The two bytes replace b and c and leave the rest. The position is 3, just after the last
    // write, while the stream still holds six bytes.
    EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "aXYdef");
    EXPECT_EQ(stream.Position(), 3);
}

}  // namespace
}  // namespace quoralt
