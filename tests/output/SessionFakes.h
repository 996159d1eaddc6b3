/*
 * Gives tests settings and a clock they control, plus helpers to check the files a capture leaves
 * behind. Tests change the public fields directly, and the overrides read them at each call, so a
 * change takes effect at once. For a PDF, the usual path is TopLeftColour, which runs a quoted
 * command through RunCommand, and then NearColour on its result.
 */
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "image/RasterImage.h"
#include "output/OutputSettings.h"
#include "tests/support/TempFolder.h"

// Fakes and helpers for tests of the capture session and what drives it.
namespace quoralt::testing {

// The settings as plain fields, with the program's defaults.
class FakeSettings : public OutputSettings {
public:
    OutputFormat Format = OutputFormat::Pdf;
    bool Automatic = true;
    // Written by tests and by SetPath alike, so a test can read back a path set through the
    // interface.
    std::string PathText;
    int QualityValue = 75;
    std::string HeaderText;
    std::string Font = "DejaVu Sans";
    // Text, as the interface returns it, so a test can also supply a size that is not a number.
    std::string FontSize = "12";
    Colour Foreground = RgbColour(0, 0, 0);
    Colour Background = RgbColour(255, 255, 255);
    int PaperSize = 0;
    int Timeout = 0;
    bool ContinueLong = false;
    bool PdfTextOn = true;

    bool FormatChosen(OutputFormat format) const override {
        // The first test keeps None from counting as chosen when Format is None itself.
        return format != OutputFormat::None && format == Format;
    }
    bool AutomaticNaming() const override { return Automatic; }
    std::string Path() const override { return PathText; }
    void SetPath(const std::string& path) override { PathText = path; }
    int Quality() const override { return QualityValue; }
    std::string Header() const override { return HeaderText; }
    std::string FontName() const override { return Font; }
    std::string FontSizeText() const override { return FontSize; }
    Colour ForegroundColor() const override { return Foreground; }
    Colour BackgroundColor() const override { return Background; }
    int PaperSizeIndex() const override { return PaperSize; }
    int DownloadTimeout() const override { return Timeout; }
    bool ContinueLongPages() const override { return ContinueLong; }
    bool PdfText() const override { return PdfTextOn; }
};

class FixedClock : public Clock {
public:
    // Stands still until a test assigns another value, so text made from the time can be compared
    // exactly.
    LocalDateTime Time{2009, 7, 21, 14, 5, 9};
    LocalDateTime Now() const override { return Time; }
};

inline std::string ReadWholeFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The stream closes on return, so a later reader finds the bytes in
// the file.
inline void WriteWholeFile(const std::string& fileName, const std::string& content) {
    std::ofstream out(fileName, std::ios::binary);
    out << content;
}

struct CommandResult {
    int ExitCode = -1;
    std::string Output;  // standard output; standard error goes to the test log
};

// The shell runs the command, so file names in it must go through Quoted. A program the shell
// cannot find still gives a result, with exit code 127.
inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.Output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Everything but a single quote is literal between single quotes, so spaces and dollar signs need
// no escape. Empty text gives '', which the shell still passes on as an argument.
inline std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// The colour of the top-left corner of a page, red, green and blue.
inline std::vector<int> TopLeftColour(const std::string& file, int page) {
    const std::string p = std::to_string(page);
    const CommandResult ppm = RunCommand("pdftoppm -r 36 -f " + p + " -l " + p +
                                         " -x 2 -y 2 -W 1 -H 1 -singlefile " + Quoted(file));
    // Too little output means no pixel was drawn, for example for a page that does not exist; the
    // empty result then fails NearColour.
    if (ppm.Output.size() < 3) {
        return {};
    }
    // The PPM output ends with the single pixel's three bytes, so its header need not be parsed.
    const std::string rgb = ppm.Output.substr(ppm.Output.size() - 3);
    // Without unsigned char, a byte of 255 would turn into -1 where char is signed.
    return {static_cast<unsigned char>(rgb[0]), static_cast<unsigned char>(rgb[1]),
            static_cast<unsigned char>(rgb[2])};
}

// The limit is strict: against 200, a channel of 177 passes and 176 does not.
inline bool NearColour(const std::vector<int>& colour, int red, int green, int blue) {
    return colour.size() == 3 && std::abs(colour[0] - red) < 24 && std::abs(colour[1] - green) < 24 &&
           std::abs(colour[2] - blue) < 24;
}

// An image whose every pixel differs, so a flip, a shift or a swap shows at once.
inline RasterImage PatternImage(int width, int height) {
    RasterImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The product of 5 and the row repeats only after 256 rows, and 200 - x after 256
            // columns, wrapping to 255 at x = 201; larger images repeat colours.
            image.SetPixel(x, y, static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 5),
                           static_cast<std::uint8_t>(200 - x));
        }
    }
    return image;
}

}  // namespace quoralt::testing
