#include "app/mainwindow/MainWindowOutput.h"

#include "app/dialogs/SettingsDialog.h"
#include "app/mainwindow/MainWindow.h"
#include "controls/colorbox/Colours.h"

namespace quoralt {

// The live settings: the settings dialog's values, read when they are needed.
class MainWindowOutput::SettingsPart : public OutputSettings {
public:
    explicit SettingsPart(SettingsDialog& dialog) : dialog_(dialog) {}

    bool FormatChosen(OutputFormat format) const override {
        const Settings values = dialog_.Take();
        switch (format) {
            case OutputFormat::Pdf:
                return values.PDF;
            case OutputFormat::Jpg:
                return values.JPG;
            case OutputFormat::Bmp:
                return values.BMP;
            case OutputFormat::Gif:
                return values.GIF;
            case OutputFormat::Png:
                return values.PNG;
            case OutputFormat::None:
                break;
        }
        return false;
    }
    bool AutomaticNaming() const override { return dialog_.Take().Automatically; }
    std::string Path() const override { return dialog_.Take().Path; }
    void SetPath(const std::string& path) override {
        Settings values;
        values.Path = path;
        dialog_.Put(values, SettingId::Path);
    }
    int Quality() const override { return dialog_.Take().Quality; }
    std::string Header() const override { return dialog_.Take().Header; }
    std::string FontName() const override { return dialog_.Take().FontName; }
    std::string FontSizeText() const override { return dialog_.Take().FontSize; }
    RgbColor ForegroundColor() const override { return Plain(dialog_.Take().ForegroundColor); }
    RgbColor BackgroundColor() const override { return Plain(dialog_.Take().BackgroundColor); }
    int PaperSizeIndex() const override { return dialog_.Take().PDFPaperSize; }
    int DownloadTimeout() const override { return dialog_.Take().DownloadTimeout; }
    bool ContinueLongPages() const override { return dialog_.Take().LongPages == 1; }

private:
    static RgbColor Plain(Colour colour) {
        const Colour rgb = ColourToRgb(colour);
        return RgbColor{RedOf(rgb), GreenOf(rgb), BlueOf(rgb)};
    }

    SettingsDialog& dialog_;
};

class MainWindowOutput::LogPart : public LogSink {
public:
    explicit LogPart(MainWindow& mainWindow) : mainWindow_(mainWindow) {}
    void AppendLine(const std::string& line) override { mainWindow_.LogPanelAppend(line); }

private:
    MainWindow& mainWindow_;
};

MainWindowOutput::MainWindowOutput(CaptureSession& session, MainWindow& mainWindow,
                                   SettingsDialog& settingsDialog, Prompts& prompts, const Clock& clock,
                                   ListCaptureLimits limits)
    : settings_(std::make_unique<SettingsPart>(settingsDialog)),
      log_(std::make_unique<LogPart>(mainWindow)),
      output_(std::make_unique<CaptureOutput>(session, mainWindow, *settings_, prompts, *log_, pump_, clock,
                                              limits)),
      session_(session) {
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
    hooks.CaptureSkippedBlankPage = [&output] { output.CaptureSkippedBlankPage(); };
    hooks.CaptureFailed = [&output] { output.CaptureFailed(); };
    hooks.DownloadBegan = [&output] { output.DownloadBegan(); };
    mainWindow.SetOutputHooks(std::move(hooks));
    mainWindow.ShowSessionState(session.State());
    sessionObserver_ =
        session.Observe([&mainWindow](const SessionState& state) { mainWindow.ShowSessionState(state); });
    // The window closes: a running list must not keep the program in its wait.
    mainWindow.signal_hide().connect([&output] { output.AbandonList(); });
}

MainWindowOutput::~MainWindowOutput() { session_.Forget(sessionObserver_); }

}  // namespace quoralt
