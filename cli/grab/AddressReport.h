#pragma once

#include <string>

namespace quoralt {

// What became of one address: the line it gets on standard error.
struct AddressReport {
    std::string Address;
    bool Captured = false;
    std::string Destination;  // where the page went, when captured
    int Width = 0;            // the captured page or element, before selection and header
    int Height = 0;
    double Seconds = 0;
    // The HTTP status of the page's main document; 0: none (file:, data:, not loaded).
    int HttpStatus = 0;
    // Why it failed; or, for a capture, a remark such as a page taken as it stood.
    std::string Reason;
    // Not loaded, as --skip-existing found its file (Destination) there already.
    bool Skipped = false;
};

// "ADDRESS -> FILE WxH 1.23 s, HTTP 200" with any remark in brackets,
// "ADDRESS failed after 1.23 s: REASON", or "ADDRESS skipped: FILE is there already". Line breaks in the
// parts become spaces.
std::string ReportLine(const AddressReport& report);

// Shows how an address is loading on one terminal line, rewritten in place; does
// nothing unless standard error is a terminal.
class ProgressLine {
public:
    ProgressLine();
    // state: what is going on, such as "loading 40%" or "capturing".
    void Show(const std::string& address, const std::string& state, double seconds);
    // Clears the progress line, so a report line can take its place.
    void Clear();

private:
    bool terminal_;
    bool shown_ = false;
};

}  // namespace quoralt
