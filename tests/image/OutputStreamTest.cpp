#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/Error.h"
#include "image/OutputStream.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;

TEST(FileOutputStream, ReplacesAnExistingFile) {
    const fs::path path = fs::temp_directory_path() / ("quoralt-stream-" + std::to_string(::getpid()));
    std::ofstream(path) << "old contents that are longer";
    {
        FileOutputStream stream(path.string());
        bool aborted = false;
        EXPECT_TRUE(WriteChecked(stream, "new", 3, aborted));
        EXPECT_FALSE(aborted);
        EXPECT_EQ(stream.Position(), 3);
    }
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

TEST(FileOutputStream, AFullDiskSetsTheAbortFlag) {
    FileOutputStream stream("/dev/full");
    bool aborted = false;
    EXPECT_FALSE(WriteChecked(stream, "abc", 3, aborted));
    EXPECT_TRUE(aborted);
}

TEST(MemoryOutputStream, SeekAndOverwrite) {
    MemoryOutputStream stream;
    stream.Write("abcdef", 6);
    stream.Seek(1);
    stream.Write("XY", 2);
    EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "aXYdef");
    EXPECT_EQ(stream.Position(), 3);
}

}  // namespace
}  // namespace quoralt
