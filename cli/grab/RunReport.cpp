/*
 * Turns a finished record into a single JSON object by appending its fields in a fixed order.
 * Texts pass through OrNull, so an empty one becomes null, and numbers that do not apply are
 * mostly null too. Depth, found_on and timings are instead left out altogether when the record has
 * none.
 */
#include "cli/grab/RunReport.h"

#include <cstdio>

#include "base/JsonString.h"

namespace quoralt {
namespace {

std::string OrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

// The order decides: a record both skipped and captured reads "skipped", and the error kind counts
// only when it is neither.
std::string Status(const AddressReport& report) {
    if (report.Skipped) {
        return "skipped";
    }
    if (report.Captured) {
        return "captured";
    }
    return report.ErrorKind == ErrorKinds::Stopped ? "stopped" : "failed";
}

}  // namespace

std::string ReportRecordJson(const AddressReport& report) {
    // Milliseconds written out by hand: a decimal comma of the user's locale is no JSON.
    const auto millis = static_cast<long long>(report.Seconds * 1000 + 0.5);
    char seconds[32];
    // The padding keeps the zeros after the point: 1.0074 s rounds to 1007 ms and is written
    // 1.007, not 1.7.
    std::snprintf(seconds, sizeof seconds, "%lld.%03lld", millis / 1000, millis % 1000);
    const bool inPdf = !report.PdfFile.empty();
    std::string json = "{\"n\":" + std::to_string(report.Number);
    json += ",\"address\":" + JsonString(report.Address);
    json += ",\"final_address\":" + OrNull(report.FinalAddress);
    json += ",\"status\":\"" + Status(report) + "\"";
    // Zero stands for no status at all, so it is written as null rather than as a number.
    json += ",\"http_status\":" + (report.HttpStatus != 0 ? std::to_string(report.HttpStatus) : "null");
    json += ",\"title\":" + OrNull(report.Title);
    json += ",\"file\":" + OrNull(report.File);
    json += ",\"pdf\":" + OrNull(report.PdfFile);
    json += ",\"pdf_page\":" + (inPdf ? std::to_string(report.FirstSheet) : "null");
    json += ",\"pdf_last_page\":" + (inPdf ? std::to_string(report.LastSheet) : "null");
    json += ",\"width\":" + std::to_string(report.Width);
    json += ",\"height\":" + std::to_string(report.Height);
    json += ",\"page_width\":" + std::to_string(report.PageWidth);
    json += ",\"page_height\":" + std::to_string(report.PageHeight);
    json += ",\"viewport\":" + OrNull(report.Viewport);
    // A page's share of a PDF document is no file of its own.
    json += ",\"bytes\":" + (report.File.empty() ? std::string("null") : std::to_string(report.Bytes));
    json += ",\"seconds\":" + std::string(seconds);
    json += ",\"attempts\":" + std::to_string(report.Attempts);
    json += std::string(",\"cut\":") + (report.Cut ? "true" : "false");
    json += std::string(",\"blank\":") + (report.Blank ? "true" : "false");
    json += ",\"error\":" + OrNull(report.ErrorKind);
    json += ",\"message\":" + OrNull(report.Reason);
    // Appended as it comes, so this text has to bring its own leading comma.
    json += ChangeJsonFields(report.Changes, OrNull);
    // A crawl's page: how many links from the start page, and the page it was found on.
    if (report.Depth >= 0) {
        // Depth 0 is still a crawl's page; only a negative depth leaves both fields out.
        json += ",\"depth\":" + std::to_string(report.Depth);
        json += ",\"found_on\":" + OrNull(report.FoundOn);
    }
    if (!report.Timings.empty()) {
        json += ",\"timings\":" + PhasesJson(report.Timings);
    }
    return json + "}";
}

}  // namespace quoralt
