#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/grab/ChangeReport.h"
#include "cli/grab/PhaseTimes.h"

namespace quoralt {

// What became of one address: the line it gets on standard error and the record of
// the run's report. A plain value, carried from a worker to the run's owner.
struct AddressReport {
    // Its place in the run, from 1 (a list's line among the lines taken).
    int Number = 0;
    std::string Address;
    // The viewport it was captured at: its place among the run's sizes, and "390x844".
    int View = 0;
    std::string Viewport;
    bool Captured = false;
    std::string Destination;  // where the page went, when captured
    // Where it went, for the report: a file of its own, or sheets of the PDF document.
    std::string File;
    std::string PdfFile;
    std::size_t FirstSheet = 0;
    std::size_t LastSheet = 0;
    // A PDF page handed from a worker to the owner of the document; not reported.
    std::string HandOverFile;
    std::string FinalAddress;  // after redirects
    std::string Title;
    std::uintmax_t Bytes = 0;  // of the file written, or of the page's images in the PDF
    int Attempts = 0;
    bool Cut = false;  // only the top (or left) part was captured
    // The capture is of one colour only, after every retry.
    bool Blank = false;
    // Left out on purpose (a file already there); Reason says why.
    bool Skipped = false;
    // Why it failed, in one word (see ErrorKinds in RunReport.h); empty when captured.
    std::string ErrorKind;
    int Width = 0;  // the picture written: after the selection and the header line
    int Height = 0;
    int PageWidth = 0;  // the captured page or element (its top part when cut)
    int PageHeight = 0;
    double Seconds = 0;
    // The HTTP status of the page's main document; 0: none (file:, data:, not loaded).
    int HttpStatus = 0;
    // Why it failed; or, for a capture, a remark such as a page taken as it stood.
    std::string Reason;
    // --timings: its phases in the order they ran, adding up to Seconds; empty without.
    std::vector<PhaseTime> Timings;
    // A crawl's page: the pages it links to (from the worker), and its depth from the
    // start page and the page it was found on (filled in by the run's owner; -1: no crawl).
    std::vector<std::string> Links;
    int Depth = -1;
    std::string FoundOn;
    // --compare-with: what changed since the earlier run.
    ChangeReport Changes;
};

// "ADDRESS -> FILE WxH 1.23 s, HTTP 200, changed 1.8% in 2 regions" with any remark in brackets,
// "ADDRESS failed after 1.23 s: REASON", or "ADDRESS skipped: FILE is there already". Line breaks in the
// parts become spaces. With timings the line ends "[load 0.21 s, consent 0.00 s, ...]". withViewport
// (a run of several sizes): "ADDRESS at 390x844 -> ...".
std::string ReportLine(const AddressReport& report, bool withViewport = false);

}  // namespace quoralt
