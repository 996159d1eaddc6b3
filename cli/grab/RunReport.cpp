#include "cli/grab/RunReport.h"

#include <cstdio>

namespace quoralt {
namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when the bytes there are none.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned long value = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr unsigned long Least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return value < Least[length] || value > 0x10FFFF || surrogate ? 0 : length;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out + "\"";
}

std::string OrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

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
    std::snprintf(seconds, sizeof seconds, "%lld.%03lld", millis / 1000, millis % 1000);
    const bool inPdf = !report.PdfFile.empty();
    std::string json = "{\"n\":" + std::to_string(report.Number);
    json += ",\"address\":" + JsonString(report.Address);
    json += ",\"final_address\":" + OrNull(report.FinalAddress);
    json += ",\"status\":\"" + Status(report) + "\"";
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
    // A page's share of a PDF document is no file of its own.
    json += ",\"bytes\":" + (report.File.empty() ? std::string("null") : std::to_string(report.Bytes));
    json += ",\"seconds\":" + std::string(seconds);
    json += ",\"attempts\":" + std::to_string(report.Attempts);
    json += std::string(",\"cut\":") + (report.Cut ? "true" : "false");
    json += std::string(",\"blank\":") + (report.Blank ? "true" : "false");
    json += ",\"error\":" + OrNull(report.ErrorKind);
    json += ",\"message\":" + OrNull(report.Reason);
    json += ChangeJsonFields(report.Changes, OrNull);
    if (!report.Timings.empty()) {
        json += ",\"timings\":" + PhasesJson(report.Timings);
    }
    return json + "}";
}

}  // namespace quoralt
