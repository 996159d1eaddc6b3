// A full disk in the middle of a write leaves no partial file, and a file of the
// same name stays as it was. Each case runs in a child process with a small file
// size limit (SIGXFSZ ignored, so a write past it fails with EFBIG).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>

#include "app/commands/CaptureOutput.h"
#include "base/Error.h"
#include "output/OpenPdfDocument.h"
#include "output/OutputNames.h"
#include "tests/commands/OutputFakes.h"

namespace quoralt {
namespace {

using namespace quoralt::testing;

constexpr rlim_t SmallLimit = 16 * 1024;

// Pixels no encoder can squeeze below the limit.
RasterImage NoiseImage(int width, int height) {
    std::mt19937 random(7);
    RasterImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.SetPixel(x, y, static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                           static_cast<std::uint8_t>(random()));
        }
    }
    return image;
}

enum ChildResult { Refused = 0, Saved = 1, OtherFailure = 2 };

// Runs work in a child under the file size limit: Refused when it threw an Error
// that names a write or create failure.
int UnderFileSizeLimit(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{SmallLimit, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int result = Saved;
        try {
            work();
        } catch (const Error& error) {
            const std::string text = error.what();
            result = text.rfind("Cannot write file", 0) == 0 || text.rfind("Cannot create file", 0) == 0
                         ? Refused
                         : OtherFailure;
            if (result != Refused) {
                std::fprintf(stderr, "%s\n", error.what());
            }
        } catch (...) {
            result = OtherFailure;
        }
        ::_exit(result);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FullDiskSave : public ::testing::TestWithParam<OutputFormat>, protected OutputRig {
protected:
    FullDiskSave() {
        settings.Format = GetParam();
        settings.Automatic = false;
        window.Image = NoiseImage(400, 400);
        window.Title = "Noise";
    }
};

TEST_P(FullDiskSave, LeavesNoNewFile) {
    prompts.FileAnswers.push_back(folder.File("page.out"));
    EXPECT_EQ(UnderFileSizeLimit([&] { output.OnSaveClicked(); }), Refused);
    EXPECT_TRUE(folder.Names().empty());
}

TEST_P(FullDiskSave, LeavesAFileOfThatNameUntouched) {
    const std::string existing = folder.File("page.out");
    WriteWholeFile(existing, "the capture of yesterday");
    prompts.FileAnswers.push_back(existing);
    EXPECT_EQ(UnderFileSizeLimit([&] { output.OnSaveClicked(); }), Refused);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"page.out"});
    EXPECT_EQ(ReadWholeFile(existing), "the capture of yesterday");
}

INSTANTIATE_TEST_SUITE_P(Formats, FullDiskSave,
                         ::testing::Values(OutputFormat::Jpg, OutputFormat::Bmp, OutputFormat::Gif,
                                           OutputFormat::Png, OutputFormat::Webp),
                         [](const ::testing::TestParamInfo<OutputFormat>& tested) {
                             return FormatExtension(tested.param);
                         });

TEST(FullDiskPdf, AFailedCloseLeavesNoPartialFileAndTheDocumentOpen) {
    TempFolder folder;
    const std::string name = folder.File("pages.pdf");
    const int result = UnderFileSizeLimit([&] {
        OpenPdfDocument document;
        document.Create(name);
        ImageIoParams params;
        params.PdfCompression = PdfCompression::Jpeg;
        params.PdfPaperWidth = 595;
        params.PdfPaperHeight = 842;
        document.AddPage(NoiseImage(300, 300), params);
        try {
            document.Close(params);
        } catch (const Error&) {
            // Still open, and nothing but the empty file of Create under its name.
            if (!document.IsOpen() || std::filesystem::file_size(name) != 0 ||
                folder.Names() != std::vector<std::string>{"pages.pdf"}) {
                ::_exit(OtherFailure);
            }
            // Once the disk has room again, the same document is written whole.
            const rlimit room{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &room);
            document.Close(params);
            throw Error("Cannot write file (the first Close failed as it should)");
        }
    });
    EXPECT_EQ(result, Refused);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"pages.pdf"});
    EXPECT_EQ(RunCommand("qpdf --check " + Quoted(name) + " >/dev/null").ExitCode, 0);
    EXPECT_EQ(RunCommand("pdfinfo " + Quoted(name) + " | awk '/^Pages:/ { print $2 }'").Output, "1\n");
}

}  // namespace
}  // namespace quoralt
