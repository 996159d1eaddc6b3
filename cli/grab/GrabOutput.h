#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/Clock.h"
#include "cli/grab/CommandLineSettings.h"
#include "cli/grab/GrabOptions.h"
#include "cli/grab/OutputPlan.h"
#include "output/CaptureSession.h"

namespace quoralt {

// An address as the run was given it, its line in the list (or its place among the
// arguments), from 1, and its viewport size: what --name's fields known before loading
// come from.
struct GivenAddress {
    std::string Address;
    std::size_t Number = 0;
    int View = 0;  // the viewport size's place among the run's sizes
};

// The output of one quoralt-grab run: a capture session driven by the command line.
// Pages go through the same crop, header and writers as the main window's Save, so
// every file is exactly what the window would write.
class GrabOutput {
public:
    GrabOutput(const GrabOptions& options, const OutputPlan& plan, const Clock& clock);
    GrabOutput(const GrabOutput&) = delete;
    GrabOutput& operator=(const GrabOutput&) = delete;

    // Saves one captured page: the selection, the header, then one file, or for a PDF
    // the prepared page in the hand-over folder for the process that owns the document,
    // with the page's text placed on it when text is given (on the page's pixels).
    // Returns where it went. A PNG keeps the page's coverage (alpha; empty when opaque).
    // Throws Error when it could not be written.
    SavedPage SavePage(RasterImage page, const AlphaPlane& alpha, const std::string& address,
                       const std::string& title, const GivenAddress& given, const PageText* text = nullptr);
    bool WritesDocument() const { return plan_.Format == OutputFormat::Pdf; }
    // Whether pages saved now take their text (a PDF, without --no-pdf-text).
    bool TakesText() const { return WritesDocument() && options_.PdfText; }

    // The private folder where PDF pages are handed over (see PageHandOver.h).
    void HandPdfPagesTo(const std::string& folder) { handOverFolder_ = folder; }

private:
    std::string FileNameFor(const std::string& title, const GivenAddress& given) const;

    const GrabOptions& options_;
    OutputPlan plan_;
    const Clock& clock_;
    CommandLineSettings settings_;
    CaptureSession session_;
    std::string handOverFolder_;
    int handedOver_ = 0;
};

}  // namespace quoralt
