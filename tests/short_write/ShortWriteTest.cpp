/*
 * Makes every image and document writer run out of room and checks that all report it in the same
 * words. Each write happens in a forked child, under a 1 KiB file-size limit or on a device that
 * is always full. The child sends the error's message, kind and path through a pipe, and the
 * parent compares them. A last test checks that a failed replacing write leaves its folder empty.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

#include "base/Error.h"
#include "image/ImageIoParams.h"
#include "image/RasterImage.h"
#include "image/ReplacingFile.h"
#include "image/WriteErrors.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TempFolder.h"
#include "writers/bmp/BmpWriter.h"
#include "writers/gif/GifWriter.h"
#include "writers/jpeg/JpegWriter.h"
#include "writers/pdf/PdfDocumentWriter.h"
#include "writers/png/PngWriter.h"
#include "writers/webp/WebpWriter.h"

namespace quoralt {
namespace {

using testing::RunInChild;
using testing::TempFolder;

// Incompressible, so that every writer's output is far larger than the size limit.
RasterImage NoiseImage() {
    RasterImage image(96, 96);
    // A fixed start value gives the same noise in every run.
    std::uint32_t state = 12345;
    for (int y = 0; y < image.Height(); ++y) {
        std::uint8_t* row = image.Row(y);
        for (std::size_t i = 0; i < image.RowBytes(); ++i) {
            state = state * 1664525u + 1013904223u;
            // The top byte is used because the low bits of such a generator repeat after a few
            // steps.
            row[i] = static_cast<std::uint8_t>(state >> 24);
        }
    }
    return image;
}

// Each writes a large output to path and throws Error when the output does not take it.
struct Writer {
    const char* Name;
    std::function<void(const std::string& path)> Write;
};

const Writer Writers[] = {
    {"whole file through a temporary",
     [](const std::string& path) { WriteFileReplacing(path, std::string(64 * 1024, 'x')); }},
    {"PDF document",
     [](const std::string& path) {
         // The failure may surface at any of the three calls; the test accepts it from each.
         auto document = CreatePdfDocument(path);
         ImageIoParams params;
         AddPdfPage(*document, NoiseImage(), params);
         ClosePdfDocument(document, params);
     }},
    {"JPEG", [](const std::string& path) { SaveJpegFile(NoiseImage(), ImageIoParams{}, path); }},
    {"PNG", [](const std::string& path) { SavePngFile(NoiseImage(), ImageIoParams{}, path); }},
    {"WebP",
     [](const std::string& path) {
         SaveWebpFile(NoiseImage(), WebpOptions{90, false}, path);
     }},
    {"BMP", [](const std::string& path) { SaveBmpFile(NoiseImage(), ImageIoParams{}, path); }},
    {"GIF", [](const std::string& path) { SaveGifFile(NoiseImage(), ImageIoParams{}, path); }},
};

// Where the write goes and why it falls short.
struct ShortOutput {
    const char* Name;
    bool LimitFileSize;  // a regular file under a 1 KiB file-size limit
    const char* Reason;
};

const ShortOutput Outputs[] = {
    {"file-size limit", true, "File too large"},
    {"full device", false, "No space left on device"},
};

TEST(ShortWrite, EveryWriterGivesTheOneWordingWithKindAndFullPath) {
    for (const Writer& writer : Writers) {
        for (const ShortOutput& output : Outputs) {
            SCOPED_TRACE(std::string(writer.Name) + ", " + output.Name);
            TempFolder folder;
            // Relative in the child, so the error has to make the path full itself.
            const std::string given = output.LimitFileSize ? "out.bin" : "/dev/full";
            const std::string expectedPath = output.LimitFileSize ? folder.File("out.bin") : "/dev/full";
            const testing::ChildResult child = RunInChild([&](int report) {
                if (output.LimitFileSize) {
                    // By default this signal would end the child. Ignored, it lets the write fail
                    // with an error that the writer can report.
                    std::signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit{1024, 1024};
                    // Exit status 98 marks a failed preparation, apart from the 99 that RunInChild
                    // gives for an exception.
                    if (::chdir(folder.Path().c_str()) != 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                        ::_exit(98);
                    }
                }
                try {
                    writer.Write(given);
                    testing::WriteAll(report, "no error");
                } catch (const Error& error) {
                    // An exception cannot cross to the parent process, so its parts are sent as
                    // three lines.
                    testing::WriteAll(report, std::string(error.what()) + "\n" + ErrorKindName(error.Kind()) +
                                                  "\n" + error.Path());
                }
            });
            // An exception of another type than Error ends the child with 99 and is caught here.
            ASSERT_TRUE(WIFEXITED(child.Status) && WEXITSTATUS(child.Status) == 0) << child.Status;
            EXPECT_EQ(child.Output, "Cannot write file \"" + expectedPath + "\". " + output.Reason + "\n" +
                                        ErrorKindName(ErrorKind::FileAccess) + "\n" + expectedPath);
        }
    }
}

// A failed replacing write leaves neither the target nor its temporary behind.
TEST(ShortWrite, AReplacingWriteLeavesNothingBehind) {
    TempFolder folder;
    const testing::ChildResult child = RunInChild([&](int) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Nothing catches the error in this body, so RunInChild turns it into exit status 99,
        // which the parent expects. The 4096 bytes exceed the limit of 1024.
        WriteFileReplacing(folder.File("settings.ini"), std::string(4096, 'x'));
    });
    EXPECT_TRUE(WIFEXITED(child.Status) && WEXITSTATUS(child.Status) == 99) << "the write did not fail";
    // The child leaves through _exit, which runs no destructors, so the parent sees the folder as
    // the failed write left it.
    EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
}  // namespace quoralt
