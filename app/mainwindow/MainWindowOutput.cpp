/*
 * Ties the capture output to the main window through two small adapters, one over the live
 * settings and one over the log panel. Commands travel from the window through its hooks into the
 * output's handlers; state travels back from the capture session through an observer that redraws
 * the window. The constructor does all the wiring, and the destructor takes the session observer
 * off again.
 */
#include "app/mainwindow/MainWindowOutput.h"

#include "app/mainwindow/MainWindow.h"
#include "app/settings/Settings.h"
#include "controls/colorbox/Colours.h"

namespace quoralt {

// The program's settings value, as the output reads it.
class MainWindowOutput::SettingsPart : public OutputSettings {
public:
    // Keeps a reference rather than a copy, so values the settings dialog accepts later are read
    // by the next call without any notice to the output.
    explicit SettingsPart(Settings& values) : values_(values) {}

    // None never counts as chosen, even when the stored format is None itself; the comparison
    // alone would answer true there.
    bool FormatChosen(OutputFormat format) const override {
        return format != OutputFormat::None && values_.Format == format;
    }
    bool AutomaticNaming() const override { return values_.Automatically; }
    std::string Path() const override { return values_.Path; }
    // Writes into the shared settings value, so a new path is seen by everything else that reads
    // that value.
    void SetPath(const std::string& path) override { values_.Path = path; }
    int Quality() const override { return values_.Quality; }
    std::string Header() const override { return values_.Header; }
    std::string FontName() const override { return values_.FontName; }
    std::string FontSizeText() const override { return values_.FontSize; }
    Colour ForegroundColor() const override { return ColourToRgb(values_.ForegroundColor); }
    Colour BackgroundColor() const override { return ColourToRgb(values_.BackgroundColor); }
    int PaperSizeIndex() const override { return values_.PDFPaperSize; }
    int DownloadTimeout() const override { return values_.DownloadTimeout; }
    // The stored value is a number and 1 alone means yes; 0 or 2 both give false.
    bool ContinueLongPages() const override { return values_.LongPages == 1; }
    bool PdfText() const override { return values_.PdfText; }

private:
    Settings& values_;
};

class MainWindowOutput::LogPart : public LogSink {
public:
    explicit LogPart(MainWindow& mainWindow) : mainWindow_(mainWindow) {}
    void AppendLine(const std::string& line) override { mainWindow_.LogPanelAppend(line); }

private:
    MainWindow& mainWindow_;
};

// The output takes references to both adapters and the pump, so these must exist first. The
// header's declaration order decides that, not this list: moving output_ above them there would
// hand it unbuilt members, and would also destroy them before it.
MainWindowOutput::MainWindowOutput(CaptureSession& session, MainWindow& mainWindow, Settings& settings,
                                   Prompts& prompts, const Clock& clock, ListCaptureLimits limits)
    : settings_(std::make_unique<SettingsPart>(settings)),
      log_(std::make_unique<LogPart>(mainWindow)),
      output_(std::make_unique<CaptureOutput>(session, mainWindow, *settings_, prompts, *log_, pump_, clock,
                                              limits)),
      session_(session) {
    // The hooks hold the heap object itself, not this wrapper, so the reference is good for as
    // long as output_ keeps that object.
    CaptureOutput& output = *output_;
    MainWindow::OutputHooks hooks;
    hooks.Save = [&output] { output.OnSaveClicked(); };
    hooks.NewPdf = [&output] { output.OnNewPdfClicked(); };
    hooks.ClosePdf = [&output] { output.OnClosePdfClicked(); };
    hooks.GrabFromList = [&output] { output.GrabFromList(); };
    hooks.ClosePdfAtExit = [&output] {
        // The list must not go on writing into a document that is being closed.
        output.AbandonList();
        return output.ClosePdfAtExit();
    };
    hooks.BrowserStopped = [&output] {
        // Stopping the browser also ends a running list after its current address.
        if (output.ListRunning()) {
            output.StopClick();
        }
    };
    mainWindow.SetOutputHooks(std::move(hooks));
    // Shown once directly, so that the window is right before any change of state is reported.
    mainWindow.ShowSessionState(session.State());
    sessionObserver_ =
        session.Observe([&mainWindow](const SessionState& state) { mainWindow.ShowSessionState(state); });
    // The window closes: a running list must not keep the program in its wait.
    mainWindow.signal_hide().connect([&output] { output.AbandonList(); });
}

// The observer refers to the window, so it must not stay behind in the session, which therefore
// has to outlive this object.
MainWindowOutput::~MainWindowOutput() { session_.Forget(sessionObserver_); }

}  // namespace quoralt
