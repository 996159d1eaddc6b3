#pragma once

#include <string>

#include "cli/grab/GrabOptions.h"
#include "cli/grab/OutputPlan.h"
#include "output/CaptureSession.h"
#include "output/Clock.h"
#include "output/OutputSettings.h"

namespace quoralt {

// The output of one quoralt-grab run: a capture session driven by the command line.
// Pages go through the same crop, header and writers as the main window's Save, so
// every file is exactly what the window would write.
class GrabOutput {
public:
    GrabOutput(const GrabOptions& options, const OutputPlan& plan, const Clock& clock);
    GrabOutput(const GrabOutput&) = delete;
    GrabOutput& operator=(const GrabOutput&) = delete;

    // Opens the PDF document when the run writes one. Throws Error when its file
    // cannot be created.
    void Begin();
    // Saves one captured page: the selection, the header, then the sheets of the
    // document or one file. Returns where it went ("name", "name, page N" or
    // "name, pages N-M"). A PNG keeps the page's coverage (alpha; empty when opaque).
    // A PDF page carries the page's text (on the picture's pixels) when it is given.
    // Throws Error when it could not be written.
    std::string SavePage(RasterImage page, const AlphaPlane& alpha, const std::string& address,
                         const std::string& title, const PageText* text = nullptr);
    // Whether pages saved now take their text (a PDF, without --no-pdf-text).
    bool TakesText() const { return WritesDocument() && options_.PdfText; }
    // Completes the PDF document with the pages saved so far. A document without a page
    // is no PDF a reader can open, so its file is removed instead; returns false then.
    // Throws Error when the document cannot be written.
    bool Finish();

    bool WritesDocument() const { return plan_.Format == OutputFormat::Pdf; }

private:
    // The settings Save reads, from the command line.
    class CommandLineSettings : public OutputSettings {
    public:
        CommandLineSettings(const GrabOptions& options, OutputFormat format)
            : options_(options), format_(format) {}
        bool FormatChosen(OutputFormat format) const override { return format == format_; }
        // Names are decided by the run.
        bool AutomaticNaming() const override { return false; }
        std::string Path() const override { return {}; }
        void SetPath(const std::string&) override {}
        int Quality() const override { return options_.Quality; }
        bool Lossless() const override { return options_.Lossless; }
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
        bool PdfText() const override { return options_.PdfText; }

    private:
        const GrabOptions& options_;
        OutputFormat format_;
    };

    std::string FileNameFor(const std::string& title) const;

    const GrabOptions& options_;
    OutputPlan plan_;
    const Clock& clock_;
    CommandLineSettings settings_;
    CaptureSession session_;
};

}  // namespace quoralt
