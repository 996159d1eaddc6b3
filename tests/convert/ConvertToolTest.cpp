/*
 * Runs the built converter as a process of its own and checks its exit code, its messages and the
 * files it leaves. A test puts input images into a work folder, calls Convert, then compares the
 * output with what the project's writers produce in memory, or has an outside decoder read it
 * back. The captured text lies beside the work folder, not in it, so the folder can be checked for
 * leftovers. The tests need bash, ImageMagick, qpdf and the netpbm, JPEG, WebP and poppler
 * command-line tools.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Version.h"
#include "image/OutputStream.h"
#include "image/readers/ImageReaders.h"
#include "writers/bmp/BmpWriter.h"
#include "writers/jpeg/JpegWriter.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    int red, green, blue;
};

// Quadrants of four colours: swapped red and blue, or a flip, moves a colour.
constexpr Rgb Quadrants[2][2] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 0}}};

RasterImage QuadrantImage(int width, int height) {
    RasterImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // With an odd size the extra row or column goes to the lower or right half: of 29
            // rows, 0 to 13 are upper and 14 to 28 lower.
            const Rgb& c = Quadrants[y < height / 2 ? 0 : 1][x < width / 2 ? 0 : 1];
            image.SetPixel(x, y, static_cast<std::uint8_t>(c.blue), static_cast<std::uint8_t>(c.green),
                           static_cast<std::uint8_t>(c.red));
        }
    }
    return image;
}

// Gives the same bytes in each run, because the seed is fixed. Noise hardly compresses, so the
// files made from it are large enough to hit the size limit of the disk-full cases.
RasterImage NoiseImage(int width, int height) {
    RasterImage image(width, height);
    std::uint32_t state = 99;
    for (int y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < image.RowBytes(); ++i) {
            // The 32-bit state is meant to wrap around. The top byte is used because the low bits
            // of such a generator repeat after short periods.
            state = state * 1664525u + 1013904223u;
            image.Row(y)[i] = static_cast<std::uint8_t>(state >> 24);
        }
    }
    return image;
}

// Makes one shell word of any text. A single quote cannot stand inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Reads in binary mode, so bytes can be compared exactly. A file that cannot be opened gives an
// empty string.
std::string Load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Gives each test a work folder of its own, with helpers that put inputs there, run the converter
// or a peer tool, and look at what is left.
class ConvertToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test name keep tests that run at the same time apart. The
        // name of a parameterized test contains a slash, which makes a nested folder;
        // create_directories makes both levels.
        dir_ = fs::temp_directory_path() / ("quoralt-convert-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "work");
        work_ = dir_ / "work";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool in the work folder; `prefix` goes before it in the shell (limits).
    RunResult Convert(const std::vector<std::string>& arguments, const std::string& prefix = "") {
        // The prefix stands after the cd and before the tool, so a "ulimit -f 4 &&" there limits
        // this one shell and the tool it starts, not the test program.
        std::string command = "cd " + Quote(work_.string()) + " && " + prefix + " " + Quote(QUORALT_CONVERT);
        for (const std::string& argument : arguments) {
            command += " " + Quote(argument);
        }
        command += " > " + Quote((dir_ / "out.txt").string()) + " 2> " + Quote((dir_ / "err.txt").string());
        // std::system passes the text to sh, so the whole command is quoted once more to reach
        // bash in one piece with its inner quotes. It has to be bash because its ulimit -f counts
        // blocks of 1024 bytes, while other shells may count 512.
        const int status = std::system(("bash -c " + Quote(command)).c_str());
        RunResult result;
        // The exit status has a meaning only after a normal end. Any other end gives -1, which
        // matches none of the expected codes.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = Load(dir_ / "out.txt");
        result.err = Load(dir_ / "err.txt");
        return result;
    }
    std::string Put(const std::string& name, const std::string& contents) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a tool reads it.
        std::ofstream(work_ / name, std::ios::binary) << contents;
        return name;
    }
    std::string PutPpm(const std::string& name, const RasterImage& image) {
        std::string text =
            "P6\n" + std::to_string(image.Width()) + " " + std::to_string(image.Height()) + "\n255\n";
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < image.Width(); ++x) {
                const std::uint8_t* p = image.Pixel(x, y);
                // Pixels are stored as blue, green, red, and a PPM file wants red, green, blue, so
                // the bytes are written in reverse.
                text += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
            }
        }
        return Put(name, text);
    }
    // Lets ImageMagick encode the PNG, so the reader is tested on a file that the project's own
    // code did not write. The PNG24 prefix asks for plain 24-bit colour; without it an image of
    // four colours could become a palette file.
    std::string PutPng(const std::string& name, const RasterImage& image) {
        const std::string ppm = PutPpm(name + ".ppm", image);
        const std::string command =
            "/usr/bin/convert " + Quote((work_ / ppm).string()) + " PNG24:" + Quote((work_ / name).string());
        EXPECT_EQ(std::system(command.c_str()), 0);
        // The PPM was just a step on the way and would otherwise count as a leftover in the work
        // folder.
        fs::remove(work_ / ppm);
        return name;
    }
    // Runs a peer tool; its output with each run of spaces made one space.
    std::string Tool(const std::string& command) {
        const fs::path out = dir_ / "tool.txt";
        // The error output goes into the same file, so messages can be searched too. A tool that
        // fails or is not installed fails the test here, with its command shown.
        EXPECT_EQ(std::system((command + " > " + Quote(out.string()) + " 2>&1").c_str()), 0) << command;
        std::string text;
        for (char c : Load(out)) {
            // Skips a space that follows a space already kept, so "Pages:           3" becomes
            // "Pages: 3" and the tests need not know the column widths. Line breaks stay.
            if (c != ' ' || text.empty() || text.back() != ' ') {
                text += c;
            }
        }
        return text;
    }
    // Only the inputs are left in the work folder: no output, no temporary file.
    void ExpectOnlyFiles(std::vector<std::string> expected) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(work_)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no fixed order, so both lists are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }

    // Holds the captured output and the decoded copies that must not appear among the converter's
    // files.
    fs::path dir_;
    // The converter's current folder, so inputs and outputs can be given to it by bare names.
    fs::path work_;
};

void ExpectQuadrants(const RasterImage& image, int tolerance, const std::string& what) {
    // A fatal assertion leaves this helper but not the calling test, which goes on after it.
    ASSERT_GT(image.Width(), 4) << what;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            // Samples the middle of each quadrant, away from the borders where lossy formats mix
            // colours. A 48 x 32 image is read at x 12 and 36 and y 8 and 24.
            const int x = image.Width() / 4 + column * image.Width() / 2;
            const int y = image.Height() / 4 + row * image.Height() / 2;
            const std::uint8_t* p = image.Pixel(x, y);
            const Rgb& c = Quadrants[row][column];
            EXPECT_NEAR(p[2], c.red, tolerance) << what << " at " << x << "," << y;
            EXPECT_NEAR(p[1], c.green, tolerance) << what << " at " << x << "," << y;
            EXPECT_NEAR(p[0], c.blue, tolerance) << what << " at " << x << "," << y;
        }
    }
}

TEST_F(ConvertToolTest, JpegIsTheWritersOutputAtTheGivenQuality) {
    const RasterImage image = QuadrantImage(48, 32);
    PutPpm("in.ppm", image);
    for (int quality : {75, 20}) {
        std::vector<std::string> arguments = {"-o", "out.JPG", "in.ppm"};
        // 75 is the default, so that round runs without the option and checks the default as well.
        if (quality != 75) {
            arguments.insert(arguments.begin(), {"--quality", std::to_string(quality)});
        }
        const RunResult run = Convert(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ImageIoParams params;
        params.JpegQuality = quality;
        MemoryOutputStream expected;
        WriteJpeg(expected, image, params);
        // The extension is in capitals, so this also shows that its case does not matter. The
        // bytes must be those of the writer itself, not just a similar picture.
        EXPECT_EQ(Load(work_ / "out.JPG"), Bytes(expected.Bytes())) << "quality " << quality;
    }
    Tool("djpeg -pnm -outfile " + Quote((work_ / "decoded.ppm").string()) + " " +
         Quote((work_ / "out.JPG").string()));
    // Decodes what the last round left, the file of quality 20, hence the tolerance.
    ExpectQuadrants(ReadImageFile((work_ / "decoded.ppm").string()), 16, "djpeg");
}

// Read row by row into the encoder: netpbm's decoder gets every pixel back, from a
// PPM as from a BMP (read whole), and --format names the format of a bare name.
TEST_F(ConvertToolTest, PngKeepsEveryPixel) {
    // The odd width matters for the BMP: 37 pixels are 111 bytes, padded to 112 in each row, and a
    // reader that forgot the padding would shift the picture.
    const RasterImage image = QuadrantImage(37, 29);
    PutPpm("in.ppm", image);
    SaveBmpFile(image, ImageIoParams{}, (work_ / "in.bmp").string());
    for (const auto& arguments : {std::vector<std::string>{"-o", "out.png", "in.ppm"},
                                  std::vector<std::string>{"--format", "png", "-o", "out", "in.bmp"}}) {
        const RunResult run = Convert(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The output name is the last argument but one in both command lines: "out.png" in the
        // first, plain "out" in the second.
        const fs::path written = work_ / arguments[arguments.size() - 2];
        const fs::path back = dir_ / "back.ppm";
        ASSERT_EQ(std::system(("pngtopnm " + Quote(written.string()) + " > " + Quote(back.string())).c_str()),
                  0);
        EXPECT_EQ(ReadImageFile(back.string()), image) << written;
    }
}

// dwebp reads both: the lossless file holds every pixel, the lossy one the picture.
TEST_F(ConvertToolTest, WebpLosslessKeepsEveryPixelAndLossyIsClose) {
    const RasterImage image = QuadrantImage(37, 29);
    PutPpm("in.ppm", image);
    for (const bool lossless : {true, false}) {
        const RunResult run =
            Convert(lossless ? std::vector<std::string>{"--lossless", "-o", "out.webp", "in.ppm"}
                             : std::vector<std::string>{"-o", "out.webp", "in.ppm"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const fs::path back = dir_ / "back.ppm";
        Tool("dwebp -quiet -ppm " + Quote((work_ / "out.webp").string()) + " -o " + Quote(back.string()));
        if (lossless) {
            EXPECT_EQ(ReadImageFile(back.string()), image);
        } else {
            // Lossy WebP changes the values, so it is enough that each quadrant keeps its colour
            // within 40 steps.
            ExpectQuadrants(ReadImageFile(back.string()), 40, "dwebp");
        }
    }
}

TEST_F(ConvertToolTest, BmpFromPngKeepsEveryPixel) {
    // Seven pixels are 21 bytes, so each BMP row needs three bytes of padding.
    const RasterImage image = QuadrantImage(7, 6);
    PutPng("in.png", image);
    const RunResult run = Convert({"-o", "out.bmp", "in.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    MemoryOutputStream expected;
    WriteBmp(expected, image, ImageIoParams{});
    EXPECT_EQ(Load(work_ / "out.bmp"), Bytes(expected.Bytes()));
    // ImageMagick reads it back to the same picture.
    Tool("/usr/bin/convert " + Quote((work_ / "out.bmp").string()) + " " +
         Quote((work_ / "back.ppm").string()));
    EXPECT_EQ(ReadImageFile((work_ / "back.ppm").string()), image);
}

TEST_F(ConvertToolTest, PdfHasOnePagePerInputInOrder) {
    const RasterImage first = QuadrantImage(48, 32);
    // The three inputs differ in format and in size, so the page sizes below show both that each
    // format is read and that the order is kept.
    PutPpm("1.ppm", first);
    PutPng("2.png", QuadrantImage(20, 60));
    SaveBmpFile(QuadrantImage(30, 10), ImageIoParams{}, (work_ / "3.bmp").string());

    const RunResult run = Convert({"--quality", "60", "-o", "out.pdf", "1.ppm", "2.png", "3.bmp"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string pdf = Quote((work_ / "out.pdf").string());
    EXPECT_NE(Tool("qpdf --check " + pdf).find("No syntax or stream encoding errors found"),
              std::string::npos);
    const std::string info = Tool("pdfinfo -f 1 -l 3 " + pdf);
    EXPECT_NE(info.find("Title: Webpage snapshot by Orvessa Quoralt"), std::string::npos) << info;
    EXPECT_NE(info.find("Creator: Orvessa Quoralt\n"), std::string::npos);
    EXPECT_NE(info.find("Producer: Orvessa Quoralt v1.2"), std::string::npos);
    EXPECT_EQ(info.find("Author:"), std::string::npos);
    EXPECT_NE(info.find("Pages: 3"), std::string::npos);
    EXPECT_NE(info.find("Page 1 size: 48 x 32 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 2 size: 20 x 60 pts"), std::string::npos);
    EXPECT_NE(info.find("Page 3 size: 30 x 10 pts"), std::string::npos);

    // The first page's image is the JPG file of the same image and quality.
    Tool("cd " + Quote(work_.string()) + " && pdfimages -f 1 -l 1 -j " + pdf + " img");
    // With -j, pdfimages copies the JPEG data out as it stands in the PDF, so it can be compared
    // byte for byte with the writer's output. This also shows that --quality reaches the pages.
    ImageIoParams params;
    params.JpegQuality = 60;
    MemoryOutputStream expected;
    WriteJpeg(expected, first, params);
    EXPECT_EQ(Load(work_ / "img-000.jpg"), Bytes(expected.Bytes()));

    // And poppler draws it the right way round.
    Tool("pdftoppm -r 72 -f 1 -l 1 " + pdf + " " + Quote((work_ / "page").string()));
    // At 72 dots per inch a point is a pixel, so the page is drawn at 48 x 32, the size of the
    // input.
    ExpectQuadrants(ReadImageFile((work_ / "page-1.ppm").string()), 24, "pdftoppm");
}

TEST_F(ConvertToolTest, PdfPaperSizes) {
    PutPpm("in.ppm", QuadrantImage(40, 30));
    const std::pair<const char*, const char*> cases[] = {{"a3", "842 x 1190"},
                                                         {"a4", "595 x 842"},
                                                         {"a5", "421 x 595"},
                                                         {"a6", "298 x 421"},
                                                         {"capture", "40 x 30"}};
    for (const auto& [paper, size] : cases) {
        // Each round writes to the same name, so a later run must also replace the file that is
        // already there.
        const RunResult run = Convert({"--paper", paper, "-o", "out.pdf", "in.ppm"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string info = Tool("pdfinfo " + Quote((work_ / "out.pdf").string()));
        EXPECT_NE(info.find(std::string("Page size: ") + size + " pts"), std::string::npos) << paper << info;
    }
}

TEST_F(ConvertToolTest, HelpGoesToStandardOutput) {
    const RunResult run = Convert({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Searching backwards from position 0 can match at the start alone, so this tests that the
    // text begins with the usage line.
    EXPECT_EQ(run.out.rfind("Usage: quoralt-convert [options] -o OUTPUT INPUT...", 0), 0u);
    EXPECT_EQ(run.err, "");
}

TEST_F(ConvertToolTest, VersionIsTheProjectVersion) {
    const RunResult run = Convert({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "quoralt-convert " + std::string(VersionNumber) + "\n");
    EXPECT_EQ(run.err, "");
}

struct FailureCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;  // the whole stderr line, with ${WORK} for the work folder
    // Defaults to nothing, so just the cases that need a shell limit have to give one.
    const char* prefix = "";
};

// GoogleTest finds this function by its name and prints the case with it; otherwise it would show
// the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ConvertFailures : public ConvertToolTest, public ::testing::WithParamInterface<FailureCase> {};

// Lays out the same inputs for each case, then checks three things: the exact error line, an empty
// standard output and an unchanged work folder.
TEST_P(ConvertFailures, OneLineNonZeroExitAndNoOutputLeft) {
    const FailureCase& c = GetParam();
    PutPpm("good.ppm", QuadrantImage(8, 8));
    PutPpm("noise.ppm", NoiseImage(64, 64));
    // One side is too long for the writers, while the other is a single pixel, which keeps the
    // files small: about 196 KB of pixel data each.
    PutPpm("tall.ppm", RasterImage(1, 65501));
    PutPpm("wide.ppm", RasterImage(65501, 1));
    // A maximum of 65535 means two bytes per sample, so the single pixel takes the six bytes
    // "123456". The file is complete, and its depth is the one reason to refuse it.
    Put("deep.ppm", "P6\n1 1\n65535\n123456");
    Put("text.png", "this is not a picture\n");
    fs::create_directories(work_ / "folder.jpg");
    std::string png = Load(work_ / PutPng("cut.png", QuadrantImage(40, 40)));
    // Overwrites the PNG with its first half: the signature is still right, and the data breaks
    // off later.
    Put("cut.png", png.substr(0, png.size() / 2));
    // An output that already exists keeps its contents when the run fails.
    Put("old.bmp", "old contents");

    const RunResult run = Convert(c.arguments, c.prefix);
    EXPECT_EQ(run.exitCode, c.exitCode);
    std::string expected = std::string("quoralt-convert: ") + c.message + "\n";
    const std::string marker = "${WORK}";
    // The work folder is known only when the test runs, so its path is put in here. Cases without
    // the marker keep their message as written.
    if (const auto at = expected.find(marker); at != std::string::npos) {
        expected.replace(at, marker.size(), work_.string());
    }
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(run.out, "");
    // An output such as x.jpg or a temporary file would be one name too many here, so a partly
    // written result cannot go unnoticed.
    ExpectOnlyFiles({"good.ppm", "noise.ppm", "tall.ppm", "wide.ppm", "deep.ppm", "text.png", "folder.jpg",
                     "cut.png", "old.bmp"});
    // In the DiskFullBmp case this is the output file itself, so the converter must not touch the
    // old contents until the new ones are complete.
    EXPECT_EQ(Load(work_ / "old.bmp"), "old contents");
}

// Exit code 1 stands for a run that failed and 2 for a wrong command line, whose message also
// points to --help. The disk-full cases allow files of 4 blocks of 1024 bytes, and the noise image
// has 64 * 64 * 3 = 12288 bytes of pixels. Passing that limit raises a signal that ends a process
// by default, so the expected message appears only if the tool outlives it. The function at the
// end names each test after its case, so names must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertFailures,
    ::testing::Values(
        FailureCase{"MissingInput",
                    {"-o", "x.jpg", "none.png"},
                    1,
                    "Cannot read image \"none.png\": No such file or directory"},
        FailureCase{"TruncatedPng",
                    {"-o", "x.bmp", "cut.png"},
                    1,
                    "Cannot read image \"cut.png\": truncated PNG data"},
        FailureCase{"NotAnImage",
                    {"-o", "x.pdf", "good.ppm", "text.png"},
                    1,
                    "Cannot read image \"text.png\": not a PNG, binary PPM (P6) or BMP file"},
        FailureCase{"SixteenBitPpm",
                    {"-o", "x.jpg", "deep.ppm"},
                    1,
                    "Cannot read image \"deep.ppm\": PPM maximum value 65535 is not supported, only 255"},
        FailureCase{"NoOutputOption", {"good.ppm"}, 2, "no output file given (-o OUTPUT) (see --help)"},
        FailureCase{"BadQuality",
                    {"--quality", "high", "-o", "x.jpg", "good.ppm"},
                    2,
                    "--quality wants a whole number from 1 to 100, not \"high\" (see --help)"},
        FailureCase{
            "MissingPaper", {"-o", "x.pdf", "good.ppm", "--paper"}, 2, "--paper wants a value (see --help)"},
        FailureCase{"TwoInputsForBmp",
                    {"-o", "old.bmp", "good.ppm", "good.ppm"},
                    2,
                    "a .bmp file takes exactly one input, 2 given (see --help)"},
        FailureCase{"MissingFolder",
                    {"-o", "no/such/x.jpg", "good.ppm"},
                    1,
                    "Cannot create file \"${WORK}/no/such/x.jpg\". No such file or directory"},
        FailureCase{"OutputIsAFolder",
                    {"-o", "folder.jpg", "good.ppm"},
                    1,
                    "Cannot create file \"${WORK}/folder.jpg\". Is a directory"},
        FailureCase{"TooTallForJpeg",
                    {"-o", "x.jpg", "tall.ppm"},
                    1,
                    "Maximum supported image dimension is ? pixels"},
        FailureCase{"TooWideForPdf",
                    {"-o", "x.pdf", "good.ppm", "wide.ppm"},
                    1,
                    "Maximum supported image dimension is ? pixels"},
        FailureCase{"DiskFullJpeg",
                    {"--quality", "100", "-o", "old.jpg", "noise.ppm"},
                    1,
                    "Cannot write file \"${WORK}/old.jpg\". File too large",
                    "ulimit -f 4 &&"},
        FailureCase{"DiskFullBmp",
                    {"-o", "old.bmp", "noise.ppm"},
                    1,
                    "Cannot write file \"${WORK}/old.bmp\". File too large",
                    "ulimit -f 4 &&"},
        FailureCase{"DiskFullPdf",
                    {"--quality", "100", "-o", "x.pdf", "noise.ppm"},
                    1,
                    "Cannot write file \"${WORK}/x.pdf\". File too large",
                    "ulimit -f 4 &&"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace quoralt
