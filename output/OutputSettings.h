#pragma once

#include <string>

#include "image/ImageIoParams.h"
#include "image/OutputFormat.h"

namespace quoralt {

// The settings the output reads, each at the moment it needs it. The main window
// answers from the settings dialog's controls, which hold the live values.
class OutputSettings {
public:
    virtual ~OutputSettings() = default;

    // Whether the given member of the format group is chosen (None is never chosen).
    virtual bool FormatChosen(OutputFormat format) const = 0;
    // The naming group: true when "Automatically" is chosen; anything else means the file dialog.
    virtual bool AutomaticNaming() const = 0;
    // The output folder text, exactly as the field shows it.
    virtual std::string Path() const = 0;
    // Changes the output folder setting itself (the dialog shows it, the next save stores it).
    virtual void SetPath(const std::string& path) = 0;
    // JPEG and lossy WebP quality, 1 to 100.
    virtual int Quality() const = 0;
    // WebP: exact pixels instead of Quality.
    virtual bool Lossless() const { return false; }
    // The header template; empty means no header.
    virtual std::string Header() const = 0;
    virtual std::string FontName() const = 0;
    // The font size field's text, unchanged.
    virtual std::string FontSizeText() const = 0;
    virtual Colour ForegroundColor() const = 0;
    virtual Colour BackgroundColor() const = 0;
    // The chosen entry of the paper size list, -1 when none is chosen.
    virtual int PaperSizeIndex() const = 0;
    // Long pages on a sheet of paper: false fits them on one sheet, true continues
    // them on further sheets.
    virtual bool ContinueLongPages() const = 0;
    // Device pixels per CSS pixel of the captures: a page of the capture's size keeps
    // one point per CSS pixel, so it holds this many pixels per point.
    virtual int CaptureScale() const { return 1; }
    // PDF pages carry the page's words, links and headings (the "Searchable PDF" setting).
    virtual bool PdfText() const { return true; }
    // Seconds after a download completes before the page is captured anyway; 0 means never.
    virtual int DownloadTimeout() const = 0;
};

// The format Save uses: PDF first, then JPG, BMP, GIF, PNG and WebP in this order; None when
// no member is chosen.
OutputFormat ChosenOutputFormat(const OutputSettings& settings);

}  // namespace quoralt
