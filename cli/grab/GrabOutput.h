#pragma once

#include <optional>
#include <string>

#include "cli/grab/GrabOptions.h"
#include "cli/grab/OutputPlan.h"
#include "controls/preview/PreviewModel.h"
#include "output/Clock.h"
#include "output/LogSink.h"
#include "output/OpenPdfDocument.h"
#include "output/OutputContext.h"
#include "output/PdfCommands.h"
#include "output/SavePipeline.h"

namespace quoralt {

// The main program's Save, driven without a window: the settings come from the command
// line, the preview is a model without a widget, and the file dialog is answered with
// the name the run has chosen. So every file is exactly what the main window's Save
// would write.
class GrabOutput {
public:
    GrabOutput(const GrabOptions& options, const OutputPlan& plan, const Clock& clock);
    GrabOutput(const GrabOutput&) = delete;
    GrabOutput& operator=(const GrabOutput&) = delete;

    // Opens the PDF document when the run writes one. Throws Error when its file
    // cannot be created.
    void Begin();
    // Saves one captured page: the automatic selection, the header, then the page of
    // the document or one file. Returns where it went ("name" or "name, page N").
    // Throws Error when it could not be written.
    std::string SavePage(RasterImage page, const std::string& address, const std::string& title);
    // Completes the PDF document with the pages saved so far. A document without a page
    // is no PDF a reader can open, so its file is removed instead; returns false then.
    // Throws Error when the document cannot be written.
    bool Finish();

    bool WritesDocument() const { return plan_.Format == OutputFormat::Pdf; }
    const std::string& DocumentName() const { return document_.FileName(); }
    std::size_t PageCount() const { return document_.PageCount(); }

private:
    class Settings : public OutputSettings {
    public:
        explicit Settings(const GrabOptions& options, OutputFormat format)
            : options_(options), format_(format) {}
        bool FormatChosen(OutputFormat format) const override { return format == format_; }
        // Names are decided by the run and given through the dialog.
        bool AutomaticNaming() const override { return false; }
        std::string Path() const override { return {}; }
        void SetPath(const std::string&) override {}
        int Quality() const override { return options_.Quality; }
        std::string Header() const override { return options_.Header; }
        std::string FontName() const override { return options_.FontName; }
        // The header is drawn at the page's scale.
        std::string FontSizeText() const override {
            return std::to_string(options_.FontSize * options_.Scale);
        }
        RgbColor ForegroundColor() const override { return {0, 0, 0}; }
        RgbColor BackgroundColor() const override { return {255, 255, 255}; }
        int PaperSizeIndex() const override { return options_.PaperSizeIndex; }
        int DownloadTimeout() const override { return options_.TimeoutSeconds; }
        bool ContinueLongPages() const override { return options_.ContinueLongPages; }
        int CaptureScale() const override { return options_.Scale; }

    private:
        const GrabOptions& options_;
        OutputFormat format_;
    };

    class Window : public OutputWindow {
    public:
        PreviewModel Preview;
        ImageIoParams Params;
        std::string Address;
        std::string Title;
        bool Pending = false;
        bool Ready = false;
        bool Open = false;
        bool Stop = false;

        const RasterImage& PreviewImage() const override { return Preview.Image(); }
        ImageIoParams& PreviewIoParams() override { return Params; }
        std::optional<ImageSelection> PreviewSelection() const override;
        void SetPreviewImage(RasterImage image) override;
        std::string AddressText() const override { return Address; }
        void SetAddressText(const std::string& text) override { Address = text; }
        std::string PageTitle() const override { return Title; }
        void Go() override {}
        void GrabNow() override {}
        bool HeaderPending() const override { return Pending; }
        void SetHeaderPending(bool value) override { Pending = value; }
        bool PageReady() const override { return Ready; }
        void SetPageReady(bool value) override { Ready = value; }
        bool PdfOpen() const override { return Open; }
        void SetPdfOpen(bool value) override { Open = value; }
        bool StopRequested() const override { return Stop; }
        void SetStopRequested(bool value) override { Stop = value; }
        void Report(OutputEvent) override {}
        bool SaveEnabled() const override { return true; }
        void SetGrabFromListAction(const std::string&, std::function<void()>) override {}
        void SetListLabelVisible(bool) override {}
    };

    // Answers the save dialog with the chosen name; notices and errors become failures.
    class Answers : public Prompts {
    public:
        std::string NextName;
        bool AskYesNo(const std::string&) override { return true; }
        void ShowNotice(const std::string& text) override;
        void ShowError(const std::string& text) override;
        std::optional<std::string> AskOpenFile(const FileDialogOptions&) override { return std::nullopt; }
        std::optional<std::string> AskSaveFile(const FileDialogOptions&) override;
        std::optional<std::string> AskFolder(const std::string&, const std::string&) override {
            return std::nullopt;
        }
    };

    class NoLog : public LogSink {
    public:
        void AppendLine(const std::string&) override {}
    };

    std::string FileNameFor(const std::string& title) const;

    const GrabOptions& options_;
    OutputPlan plan_;
    const Clock& clock_;
    Settings settings_;
    Window window_;
    Answers answers_;
    NoLog log_;
    OutputContext context_;
    OpenPdfDocument document_;
    SavePipeline save_;
    PdfCommands pdfCommands_;
};

}  // namespace quoralt
