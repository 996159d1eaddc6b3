/*
 * Presents the options of a command-line run through the OutputSettings interface, so that saving
 * can read them like any other settings. Most answers come straight from GrabOptions; naming, path
 * and colours are fixed, and the format is handed in separately.
 */
#pragma once

#include <string>

#include "cli/grab/GrabOptions.h"
#include "output/OutputSettings.h"

namespace quoralt {

// The settings Save reads, from the command line.
class CommandLineSettings : public OutputSettings {
public:
    CommandLineSettings(const GrabOptions& options, OutputFormat format)
        : options_(options), format_(format) {}
    // True for exactly the one format given to the constructor.
    bool FormatChosen(OutputFormat format) const override { return format == format_; }
    // Names are decided by the run.
    bool AutomaticNaming() const override { return false; }
    std::string Path() const override { return {}; }
    // Ignored, so Path stays empty whatever is set.
    void SetPath(const std::string&) override {}
    int Quality() const override { return options_.Quality; }
    bool Lossless() const override { return options_.Lossless; }
    std::string Header() const override { return options_.Header; }
    // A FontSize of 12 at Scale 2 gives "24".
    std::string FontName() const override { return options_.FontName; }
    // The header is drawn at the page's scale.
    std::string FontSizeText() const override { return std::to_string(options_.FontSize * options_.Scale); }
    Colour ForegroundColor() const override { return RgbColour(0, 0, 0); }
    Colour BackgroundColor() const override { return RgbColour(255, 255, 255); }
    int PaperSizeIndex() const override { return options_.PaperSizeIndex; }
    int DownloadTimeout() const override { return options_.TimeoutSeconds; }
    bool ContinueLongPages() const override { return options_.ContinueLongPages; }
    int CaptureScale() const override { return options_.Scale; }
    bool PdfText() const override { return options_.PdfText; }

private:
    // A reference, not a copy: the options must outlive this object, and later changes to them
    // show through.
    const GrabOptions& options_;
    OutputFormat format_;
};

}  // namespace quoralt
