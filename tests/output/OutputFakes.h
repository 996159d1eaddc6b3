/*
 * Stands in for everything around the output layer, so a test can drive CaptureSession and
 * CaptureOutput with no real window, user or running clock. A test sets public fields and
 * callbacks on the fakes, acts through OutputRig, then reads back what was recorded, such as
 * window events, navigations and log lines. The free functions check the files that result: Quoted
 * prepares a path for RunCommand, TopLeftColour takes a pixel from the command's output, and
 * NearColour compares it.
 */
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/prompts/Prompts.h"
#include "output/CaptureOutput.h"
#include "output/Clock.h"
#include "output/LogSink.h"
#include "output/MessagePump.h"
#include "output/OutputSettings.h"
#include "output/OutputWindow.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempFolder.h"

namespace quoralt::testing {

// The settings as plain fields, with the program's defaults.
class FakeSettings : public OutputSettings {
public:
    OutputFormat Format = OutputFormat::Pdf;
    bool Automatic = true;
    std::string PathText;
    int QualityValue = 75;
    std::string HeaderText;
    std::string Font = "DejaVu Sans";
    std::string FontSize = "12";
    RgbColor Foreground{0, 0, 0};
    RgbColor Background{255, 255, 255};
    int PaperSize = 0;
    int Timeout = 0;
    bool ContinueLong = false;
    bool PdfTextOn = true;

    bool FormatChosen(OutputFormat format) const override {
        // None is refused before the comparison, so with Format set to None even
        // FormatChosen(None) is false.
        return format != OutputFormat::None && format == Format;
    }
    bool AutomaticNaming() const override { return Automatic; }
    std::string Path() const override { return PathText; }
    void SetPath(const std::string& path) override { PathText = path; }
    int Quality() const override { return QualityValue; }
    std::string Header() const override { return HeaderText; }
    std::string FontName() const override { return Font; }
    std::string FontSizeText() const override { return FontSize; }
    RgbColor ForegroundColor() const override { return Foreground; }
    RgbColor BackgroundColor() const override { return Background; }
    int PaperSizeIndex() const override { return PaperSize; }
    int DownloadTimeout() const override { return Timeout; }
    bool ContinueLongPages() const override { return ContinueLong; }
    bool PdfText() const override { return PdfTextOn; }
};

// The four commands of the main window.
enum class Command { Save, NewPdf, ClosePdf, GrabFromList };

// The main window as plain state. LoadAndCapture runs a scripted reaction. Reported
// events are recorded and change Enabled as the main window's command
// availability does (its own tests hold the rule).
class FakeWindow : public OutputWindow {
public:
    RasterImage Image;
    std::optional<PixelRect> Selection;
    std::string Address;
    std::string Title;
    bool Header = true;
    std::map<Command, bool> Enabled{{Command::Save, true},
                                    {Command::NewPdf, true},
                                    {Command::ClosePdf, true},
                                    {Command::GrabFromList, true}};
    std::vector<OutputEvent> Events;
    bool ClosePdfBeforeAddress = false;
    std::string GrabCaption = "&Grab from list";
    // Empty until SetGrabFromListAction is called. A test invokes it to play the click; calling it
    // while empty throws std::bad_function_call.
    std::function<void()> GrabHandler;
    bool ListLabel = false;
    std::vector<std::string> Navigations;
    // What a list address gives; the default captures nothing.
    std::function<ListPage(const std::string& address, const std::function<bool()>& stopRequested)> OnLoad;
    std::vector<std::chrono::seconds> Limits;

    const RasterImage& PreviewImage() const override { return Image; }
    std::optional<PixelRect> PreviewSelection() const override { return Selection; }
    void SetPreviewImage(RasterImage image) override {
        Image = std::move(image);
        // The selection belonged to the previous picture. Assigning Image directly skips this and
        // keeps Selection.
        Selection.reset();
    }
    std::string AddressText() const override { return Address; }
    void SetAddressText(const std::string& text) override { Address = text; }
    std::string PageTitle() const override { return Title; }
    ListPage LoadAndCapture(const std::string& address, std::chrono::seconds limit,
                            const std::function<bool()>& stopRequested) override {
        // This and the two records come before OnLoad, so a reaction that clears Header has the
        // last word and can tell the visit number from Navigations.size().
        Header = true;
        Navigations.push_back(address);
        Limits.push_back(limit);
        // Image is not touched here, so a reaction that should bring a picture has to set it
        // itself.
        return OnLoad ? OnLoad(address, stopRequested) : ListPage{ListPage::Result::NotLoaded, "no page"};
    }
    bool HeaderPending() const override { return Header; }
    void SetHeaderPending(bool value) override { Header = value; }
    void Report(OutputEvent event) override {
        Events.push_back(event);
        switch (event) {
            case OutputEvent::PdfCreated:
                Enabled = {{Command::Save, true},
                           {Command::NewPdf, false},
                           {Command::ClosePdf, true},
                           {Command::GrabFromList, true}};
                break;
            case OutputEvent::PdfClosed:
                Enabled = {{Command::Save, false},
                           {Command::NewPdf, true},
                           {Command::ClosePdf, false},
                           {Command::GrabFromList, false}};
                break;
            case OutputEvent::PdfPageAdded:
                // Just two entries change: after PdfCreated and then PdfPageAdded, ClosePdf alone
                // is still on.
                Enabled[Command::Save] = false;
                Enabled[Command::GrabFromList] = false;
                break;
            case OutputEvent::ListAsksNextAddress:
                // Saved before it is overwritten, so ListAddressNoPage can put it back: a ClosePdf
                // that was on goes off for the question and on again, and one that was off stays
                // off.
                ClosePdfBeforeAddress = Enabled[Command::ClosePdf];
                Enabled[Command::ClosePdf] = false;
                break;
            case OutputEvent::ListAddressNoPage:
                Enabled[Command::ClosePdf] = ClosePdfBeforeAddress;
                break;
        }
    }
    // at() works on a const map and throws std::out_of_range if a test replaces Enabled without a
    // Save entry.
    bool SaveEnabled() const override { return Enabled.at(Command::Save); }
    void SetGrabFromListAction(const std::string& caption, std::function<void()> handler) override {
        GrabCaption = caption;
        GrabHandler = std::move(handler);
    }
    void SetListLabelVisible(bool visible) override { ListLabel = visible; }
};

class RecordingLog : public LogSink {
public:
    std::vector<std::string> Lines;
    void AppendLine(const std::string& line) override { Lines.push_back(line); }
};

class FixedClock : public Clock {
public:
    LocalDateTime Time{2009, 7, 21, 14, 5, 9};
    LocalDateTime Now() const override { return Time; }
};

// Every round of pending events runs the scripted events that are due.
class FakePump : public MessagePump {
public:
    // Raised before OnRound runs, so the callback reads 1 in the first round and can choose its
    // events by number.
    int Rounds = 0;
    std::function<void()> OnRound;

    void ProcessPending() override {
        ++Rounds;
        if (OnRound) {
            OnRound();
        }
    }
};

// Binary mode keeps line endings as they are. A file that cannot be opened gives an empty string,
// just like an empty file.
inline std::string ReadWholeFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteWholeFile(const std::string& fileName, const std::string& content) {
    std::ofstream out(fileName, std::ios::binary);
    out << content;
}

struct CommandResult {
    // Stays -1 if the pipe does not open, and is also -1 if the command ends without a normal
    // exit.
    int ExitCode = -1;
    std::string Output;  // standard output; standard error goes to the test log
};

inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        // Appending by length keeps zero bytes, which image output may hold. The loop reads to the
        // end before pclose, so the command is not cut off while it still writes.
        result.Output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    // pclose gives a wait status, not the exit code: on Linux, exit code 3 arrives as 768 and
    // WEXITSTATUS turns it back into 3.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            // A single-quoted shell string cannot hold a quote, so it is closed, an escaped quote
            // added and a new one opened: it's becomes 'it'\''s'.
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
    // At 36 dpi a pixel covers 2 points, so pixel (2, 2) starts 4 points in from the left and top
    // edges. The 1 by 1 crop leaves that pixel alone; pages count from 1.
    const CommandResult ppm = RunCommand("pdftoppm -r 36 -f " + p + " -l " + p +
                                         " -x 2 -y 2 -W 1 -H 1 -singlefile " + Quoted(file));
    if (ppm.Output.size() < 3) {
        return {};
    }
    const std::string rgb = ppm.Output.substr(ppm.Output.size() - 3);
    return {static_cast<unsigned char>(rgb[0]), static_cast<unsigned char>(rgb[1]),
            static_cast<unsigned char>(rgb[2])};
}

// Each channel may be off by up to 23. The size test comes first, so the empty result of a failed
// TopLeftColour is a mismatch and is never indexed.
inline bool NearColour(const std::vector<int>& colour, int red, int green, int blue) {
    return colour.size() == 3 && std::abs(colour[0] - red) < 24 && std::abs(colour[1] - green) < 24 &&
           std::abs(colour[2] - blue) < 24;
}

// An image whose every pixel differs, so a flip, a shift or a swap shows at once.
inline RasterImage PatternImage(int width, int height) {
    RasterImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The casts wrap at 256. The third value tells the column and the second the row, so
            // colours stay unique up to 256 x 256: (0, 0) gets 0, 0, 200, (1, 0) gets 7, 0, 199
            // and (0, 1) gets 1, 5, 200.
            image.SetPixel(x, y, static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 5),
                           static_cast<std::uint8_t>(200 - x));
        }
    }
    return image;
}

// Fakes of everything around the output layer, in a folder of their own.
struct OutputFakesSet {
    TempFolder folder;
    FakeSettings settings;
    FakeWindow window;
    ScriptedPrompts prompts;
    RecordingLog log;
    FixedClock clock;
    FakePump pump;
};

// The output layer wired to those fakes.
struct OutputRig : OutputFakesSet {
    // The fakes sit in the base class, so they are built before session and output and destroyed
    // after them. session must stay declared ahead of output, which is built from it.
    CaptureSession session{clock};
    CaptureOutput output{session, window, settings, prompts, log, pump, clock};
};

}  // namespace quoralt::testing
