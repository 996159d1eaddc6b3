#include "app/mainwindow/MainWindowOutput.h"

#include "app/dialogs/SettingsDialog.h"
#include "app/mainwindow/MainWindow.h"
#include "controls/colorbox/Colours.h"

namespace quoralt {

// The main window as the output sees it.
class MainWindowOutput::WindowPart : public OutputWindow {
public:
    explicit WindowPart(MainWindow& form) : form_(form) {}

    const RasterImage& PreviewImage() const override { return form_.Preview.Image(); }
    ImageIoParams& PreviewIoParams() override { return form_.Preview.IoParams(); }
    std::optional<ImageSelection> PreviewSelection() const override {
        if (!form_.Preview.HasSelection()) {
            return std::nullopt;
        }
        const auto selection = form_.Preview.Selection();
        return ImageSelection{selection.X1, selection.Y1, selection.X2, selection.Y2};
    }
    void SetPreviewImage(RasterImage image) override {
        form_.Preview.RemoveSelection();
        form_.Preview.SetImage(std::move(image));
    }

    std::string AddressText() const override { return form_.addressEntry_.get_text(); }
    void SetAddressText(const std::string& text) override { form_.addressEntry_.set_text(text); }
    std::string PageTitle() const override { return form_.Browser().LocationName(); }
    void Go() override { form_.OnGoClicked(); }
    void GrabNow() override {
        form_.Guarded([this] { form_.OnGrabNowClicked(); });
    }

    bool HeaderPending() const override { return form_.Flags.HeaderPending; }
    void SetHeaderPending(bool value) override { form_.Flags.HeaderPending = value; }
    bool PageReady() const override { return form_.Flags.PageReady; }
    void SetPageReady(bool value) override { form_.Flags.PageReady = value; }
    bool PdfOpen() const override { return form_.Flags.PdfOpen; }
    void SetPdfOpen(bool value) override { form_.Flags.PdfOpen = value; }
    bool StopRequested() const override { return form_.Flags.StopRequested; }
    void SetStopRequested(bool value) override { form_.Flags.StopRequested = value; }

    bool CommandEnabled(OutputCommand command) const override { return ActionFor(command).Enabled(); }
    void SetCommandEnabled(OutputCommand command, bool enabled) override {
        ActionFor(command).SetEnabled(enabled);
    }
    void SetGrabFromListAction(const std::string& caption, std::function<void()> handler) override {
        form_.grabFromListAction_.SetCaption(caption);
        form_.grabFromListAction_.SetHandler(std::move(handler));
    }
    void SetListLabelVisible(bool visible) override { form_.listWaitNotice_.set_visible(visible); }

private:
    Action& ActionFor(OutputCommand command) const {
        switch (command) {
            case OutputCommand::Save:
                return form_.saveAction_;
            case OutputCommand::NewPdf:
                return form_.newPdfAction_;
            case OutputCommand::ClosePdf:
                return form_.closePdfAction_;
            case OutputCommand::GrabFromList:
                break;
        }
        return form_.grabFromListAction_;
    }

    MainWindow& form_;
};

// The live settings: the settings dialog's controls, read when they are needed.
class MainWindowOutput::SettingsPart : public OutputSettings {
public:
    explicit SettingsPart(SettingsDialog& dialog) : dialog_(dialog) {}

    bool FormatChosen(OutputFormat format) const override {
        switch (format) {
            case OutputFormat::Pdf:
                return dialog_.pdfRadio_.get_active();
            case OutputFormat::Jpg:
                return dialog_.jpgRadio_.get_active();
            case OutputFormat::Bmp:
                return dialog_.bmpRadio_.get_active();
            case OutputFormat::Gif:
                return dialog_.gifRadio_.get_active();
            case OutputFormat::Png:
                return dialog_.pngRadio_.get_active();
            case OutputFormat::None:
                break;
        }
        return false;
    }
    bool AutomaticNaming() const override { return dialog_.automaticNamesRadio_.get_active(); }
    std::string Path() const override { return dialog_.pathEntry_.get_text(); }
    void SetPath(const std::string& path) override { dialog_.pathEntry_.set_text(path); }
    int Quality() const override { return TrackBarPosition(dialog_.qualityScale_); }
    std::string Header() const override { return dialog_.headerEntry_.get_text(); }
    std::string FontName() const override { return dialog_.fontPicker_.FontName(); }
    std::string FontSizeText() const override { return quoralt::FontSizeText(dialog_.fontSizeCombo_); }
    RgbColor ForegroundColor() const override { return Plain(dialog_.foregroundColorBox_.Selected()); }
    RgbColor BackgroundColor() const override { return Plain(dialog_.backgroundColorBox_.Selected()); }
    int PaperSizeIndex() const override { return dialog_.paperSizeCombo_.get_active_row_number(); }
    int DownloadTimeout() const override { return SpinValue(dialog_.downloadTimeoutSpin_); }
    bool ContinueLongPages() const override { return dialog_.longPagesCombo_.get_active_row_number() == 1; }

private:
    static RgbColor Plain(Colour colour) {
        const Colour rgb = ColourToRgb(colour);
        return RgbColor{RedOf(rgb), GreenOf(rgb), BlueOf(rgb)};
    }

    SettingsDialog& dialog_;
};

class MainWindowOutput::LogPart : public LogSink {
public:
    explicit LogPart(MainWindow& form) : form_(form) {}
    void AppendLine(const std::string& line) override { form_.LogPanelAppend(line); }

private:
    MainWindow& form_;
};

MainWindowOutput::MainWindowOutput(MainWindow& form, SettingsDialog& settingsDialog, Prompts& prompts,
                                   ListCaptureLimits limits)
    : window_(std::make_unique<WindowPart>(form)),
      settings_(std::make_unique<SettingsPart>(settingsDialog)),
      log_(std::make_unique<LogPart>(form)),
      output_(std::make_unique<CaptureOutput>(*window_, *settings_, prompts, *log_, pump_, clock_,
                                              PdfDocumentSeams{}, limits)) {
    CaptureOutput& output = *output_;
    form.saveAction_.SetHandler([&output] { output.OnSaveClicked(); });
    form.newPdfAction_.SetHandler([&output] { output.OnNewPdfClicked(); });
    form.closePdfAction_.SetHandler([&output] { output.OnClosePdfClicked(); });
    form.grabFromListAction_.SetHandler([&output] { output.GrabFromList(); });
    form.CaptureSkippedBlankPage = [&output] { output.CaptureSkippedBlankPage(); };
    form.CaptureFailed = [&output] { output.CaptureFailed(); };
    form.DownloadBegan = [&output] { output.DownloadBegan(); };
    // The window closes: a running list must not keep the program in its wait.
    form.signal_hide().connect([&output] { output.AbandonList(); });
    form.FinishOpenPdf = [&output] { output.FinishAtExit(); };
}

MainWindowOutput::~MainWindowOutput() = default;

}  // namespace quoralt
