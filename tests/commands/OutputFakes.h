/*
 * Puts plain state in place of the window, the log, the message pump and the rest around the
 * output code, so that tests can drive its commands without a user interface. A test sets fields
 * or callbacks on the fakes, calls a command on the output object, then reads the fields back.
 * FakeWindow also answers reported events by changing which commands are enabled, much as a real
 * window would. OutputRig builds all the fakes first and then the session and the output object,
 * which are constructed from them.
 */
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/CaptureOutput.h"
#include "app/commands/LogSink.h"
#include "app/commands/MessagePump.h"
#include "app/commands/OutputWindow.h"
#include "base/Prompts.h"
#include "tests/output/SessionFakes.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempFolder.h"

namespace quoralt::testing {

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
    // Holds the Close state from the moment a list asks for its next address, so that a
    // ListAddressNoPage after it can put that state back.
    bool ClosePdfBeforeAddress = false;
    std::string GrabCaption = "&Grab from list";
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
        // A selection marks a part of the image it was drawn on, so it goes with the old image. A
        // test that assigns Image directly keeps its Selection.
        Selection.reset();
    }
    std::string AddressText() const override { return Address; }
    void SetAddressText(const std::string& text) override { Address = text; }
    std::string PageTitle() const override { return Title; }
    ListPage LoadAndCapture(const std::string& address, std::chrono::seconds limit,
                            const std::function<bool()>& stopRequested) override {
        // Set before OnLoad runs, so the callback finds a header pending and may still change
        // that.
        Header = true;
        Navigations.push_back(address);
        Limits.push_back(limit);
        // The address and the limit are recorded by now, so they show up even when no OnLoad is
        // set and the answer is NotLoaded.
        return OnLoad ? OnLoad(address, stopRequested) : ListPage{ListPage::Result::NotLoaded, "no page"};
    }
    bool HeaderPending() const override { return Header; }
    void SetHeaderPending(bool value) override { Header = value; }
    void Report(OutputEvent event) override {
        Events.push_back(event);
        switch (event) {
            case OutputEvent::PdfCreated:
                // The whole map is replaced, so all four commands must be listed: SaveEnabled
                // reads with at(), which throws for an absent key.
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
                // The other two commands keep their state, so the document can still be closed
                // after a page was added.
                Enabled[Command::Save] = false;
                Enabled[Command::GrabFromList] = false;
                break;
            case OutputEvent::ListAsksNextAddress:
                // Must be read before the next line clears it, or ListAddressNoPage would always
                // restore false.
                ClosePdfBeforeAddress = Enabled[Command::ClosePdf];
                Enabled[Command::ClosePdf] = false;
                break;
            case OutputEvent::ListAddressNoPage:
                Enabled[Command::ClosePdf] = ClosePdfBeforeAddress;
                break;
        }
    }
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

// Every round of pending events runs the scripted events that are due.
class FakePump : public MessagePump {
public:
    int Rounds = 0;
    std::function<void()> OnRound;

    void ProcessPending() override {
        // Counted before the callback, so OnRound sees 1 in the first round.
        ++Rounds;
        if (OnRound) {
            OnRound();
        }
    }
};

// Fakes of everything around the output layer, in a folder of their own.
struct OutputFakesSet {
    // Declared first, so it is destroyed last and the folder outlives the other fakes.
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
    // The base class is constructed before these members and destroyed after them, so the clock
    // and the other fakes exist as long as the session and the output object do.
    CaptureSession session{clock};
    CaptureOutput output{session, window, settings, prompts, log, pump, clock};
};

}  // namespace quoralt::testing
