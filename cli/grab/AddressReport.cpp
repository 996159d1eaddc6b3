/*
 * Builds the one-line text for an address from its finished report, without changing the report.
 * ReportLine picks one of four forms, testing for skipped first, then failed, then captured, and
 * the helpers format the pieces. Optional parts are added only when they have something to say, so
 * a plain capture stays short.
 */
#include "cli/grab/AddressReport.h"

#include <cstdio>

#include "output/AddressList.h"

namespace quoralt {
namespace {

// Each break is replaced separately, so "\r\n" becomes two spaces and the length stays the same.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string WithTimings(std::string line, const AddressReport& report) {
    return report.Timings.empty() ? line : line + " [" + PhasesText(report.Timings) + "]";
}

}  // namespace

std::string ReportLine(const AddressReport& report, bool withViewport) {
    const std::string address = AddressForLog(report.Address) +
                                (withViewport && !report.Viewport.empty() ? " at " + report.Viewport : "");
    if (report.Skipped && report.Destination.empty()) {
        // Left out for what it is (a crawl's download or a page taken already).
        return address + " skipped: " + OneLine(report.Reason);
    }
    // A destination marks the other kind of skip: the file exists, and its name says more than
    // Reason would.
    if (report.Skipped) {
        return address + " skipped: " + OneLine(report.Destination) + " is there already";
    }
    // Tested after Skipped, so an address left out on purpose isn't reported as a failure.
    if (!report.Captured) {
        return WithTimings(
            address + " failed after " + SecondsText(report.Seconds) + ": " + OneLine(report.Reason), report);
    }
    std::string line = address + " -> " + OneLine(report.Destination) + " " + std::to_string(report.Width) +
                       "x" + std::to_string(report.Height) + " " + SecondsText(report.Seconds);
    if (report.HttpStatus != 0) {
        line += ", HTTP " + std::to_string(report.HttpStatus);
    }
    // Shown only when the written picture differs in size from the page: a 1200x800 picture of a
    // 1200x5000 page adds ", page 1200x5000".
    if (report.PageWidth != report.Width || report.PageHeight != report.Height) {
        line += ", page " + std::to_string(report.PageWidth) + "x" + std::to_string(report.PageHeight);
    }
    // The text is empty when no comparison was asked for, which leaves out the comma as well.
    if (const std::string changes = ChangeText(report.Changes); !changes.empty()) {
        line += ", " + changes;
    }
    if (!report.Reason.empty()) {
        line += " (" + OneLine(report.Reason) + ")";
    }
    return WithTimings(line, report);
}

}  // namespace quoralt
