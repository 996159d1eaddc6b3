#include "app/mainwindow/MainWindowOutput.h"

#include "app/dialogs/TForm3.h"
#include "app/mainwindow/TForm1.h"
#include "controls/colorbox/Colours.h"

namespace quoralt {

// The main window as the output sees it.
class MainWindowOutput::WindowPart : public OutputWindow {
public:
    explicit WindowPart(TForm1& form) : form_(form) {}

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

    std::string AddressText() const override { return form_.Edit1.get_text(); }
    void SetAddressText(const std::string& text) override { form_.Edit1.set_text(text); }
    std::string PageTitle() const override { return form_.Browser().LocationName(); }
    void Go() override { form_.Button1Click(); }
    void GrabNow() override {
        form_.Guarded([this] { form_.Label5Click(); });
    }

    bool HeaderPending() const override { return form_.Flags.HeaderPending; }
    void SetHeaderPending(bool value) override { form_.Flags.HeaderPending = value; }
    bool PageReady() const override { return form_.Flags.PageReady; }
    void SetPageReady(bool value) override { form_.Flags.PageReady = value; }
    bool PdfOpen() const override { return form_.Flags.PdfOpen; }
    void SetPdfOpen(bool value) override { form_.Flags.PdfOpen = value; }
    bool StopRequested() const override { return form_.Flags.StopRequested; }
    void SetStopRequested(bool value) override { form_.Flags.StopRequested = value; }

    bool CommandEnabled(OutputCommand command) const override { return ActionOf(command).Enabled(); }
    void SetCommandEnabled(OutputCommand command, bool enabled) override { ActionOf(command).SetEnabled(enabled); }
    void SetGrabFromListAction(const std::string& caption, std::function<void()> handler) override {
        form_.ActionGrabFromList.SetCaption(caption);
        form_.ActionGrabFromList.SetHandler(std::move(handler));
    }
    void SetListLabelVisible(bool visible) override { form_.Label18.set_visible(visible); }

private:
    Action& ActionOf(OutputCommand command) const {
        switch (command) {
            case OutputCommand::Save:
                return form_.ActionSave;
            case OutputCommand::NewPdf:
                return form_.ActionNewPDF;
            case OutputCommand::ClosePdf:
                return form_.ActionClosePDF;
            case OutputCommand::GrabFromList:
                break;
        }
        return form_.ActionGrabFromList;
    }

    TForm1& form_;
};

// The live settings: the settings dialog's controls, read when they are needed.
class MainWindowOutput::SettingsPart : public OutputSettings {
public:
    explicit SettingsPart(TForm3& dialog) : dialog_(dialog) {}

    bool FormatChosen(OutputFormat format) const override {
        switch (format) {
            case OutputFormat::Pdf:
                return dialog_.rbPDF.get_active();
            case OutputFormat::Jpg:
                return dialog_.rbJPG.get_active();
            case OutputFormat::Bmp:
                return dialog_.rbBMP.get_active();
            case OutputFormat::Gif:
                return dialog_.rbGIF.get_active();
            case OutputFormat::None:
                break;
        }
        return false;
    }
    bool AutomaticNaming() const override { return dialog_.rbAutomatically.get_active(); }
    std::string Path() const override { return dialog_.ePath.get_text(); }
    void SetPath(const std::string& path) override { dialog_.ePath.set_text(path); }
    int Quality() const override { return TrackBarPosition(dialog_.tbQuality); }
    std::string Header() const override { return dialog_.eHeader.get_text(); }
    std::string FontName() const override { return dialog_.fFont.FontName(); }
    std::string FontSizeText() const override { return quoralt::FontSizeText(dialog_.cbFontSize); }
    RgbColor ForegroundColor() const override { return Plain(dialog_.cbForeground.Selected()); }
    RgbColor BackgroundColor() const override { return Plain(dialog_.cbBackground.Selected()); }
    int PaperSizeIndex() const override { return dialog_.cbSize.get_active_row_number(); }
    int DownloadTimeout() const override { return SpinEditValue(dialog_.SpinEdit5); }

private:
    static RgbColor Plain(Colour colour) {
        const Colour rgb = ColourToRgb(colour);
        return RgbColor{RedOf(rgb), GreenOf(rgb), BlueOf(rgb)};
    }

    TForm3& dialog_;
};

class MainWindowOutput::LogPart : public LogSink {
public:
    explicit LogPart(TForm1& form) : form_(form) {}
    void AppendLine(const std::string& line) override { form_.LogPanelAppend(line); }

private:
    TForm1& form_;
};

MainWindowOutput::MainWindowOutput(TForm1& form, TForm3& settingsDialog, Prompts& prompts, ListCaptureLimits limits)
    : window_(std::make_unique<WindowPart>(form)),
      settings_(std::make_unique<SettingsPart>(settingsDialog)),
      log_(std::make_unique<LogPart>(form)),
      output_(std::make_unique<CaptureOutput>(*window_, *settings_, prompts, *log_, pump_, clock_,
                                              PdfDocumentSeams{}, limits)) {
    CaptureOutput& output = *output_;
    form.ActionSave.SetHandler([&output] { output.XPBitBtnSaveClick(); });
    form.ActionNewPDF.SetHandler([&output] { output.XPBitBtnNewPDFClick(); });
    form.ActionClosePDF.SetHandler([&output] { output.ActionClosePDFExecute(); });
    form.ActionGrabFromList.SetHandler([&output] { output.GrabFromList(); });
    form.CaptureSkippedBlankPage = [&output] { output.CaptureSkippedBlankPage(); };
    form.CaptureFailed = [&output] { output.CaptureFailed(); };
    form.DownloadBegan = [&output] { output.DownloadBegan(); };
    // The window closes: a running list must not keep the program in its wait.
    form.signal_hide().connect([&output] { output.AbandonList(); });
    form.FinishOpenPdf = [&output] { output.FinishAtExit(); };
}

MainWindowOutput::~MainWindowOutput() = default;

}  // namespace quoralt
