#include "cli/grab/AddressReport.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "output/AddressList.h"

namespace quoralt {
namespace {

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

int TerminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

}  // namespace

std::string ReportLine(const AddressReport& report) {
    if (report.Skipped) {
        return AddressForLog(report.Address) + " skipped: " + OneLine(report.Destination) +
               " is there already";
    }
    if (!report.Captured) {
        return AddressForLog(report.Address) + " failed after " + SecondsText(report.Seconds) + ": " +
               OneLine(report.Reason);
    }
    std::string line = AddressForLog(report.Address) + " -> " + OneLine(report.Destination) + " " +
                       std::to_string(report.Width) + "x" + std::to_string(report.Height) + " " +
                       SecondsText(report.Seconds);
    if (report.HttpStatus != 0) {
        line += ", HTTP " + std::to_string(report.HttpStatus);
    }
    if (!report.Reason.empty()) {
        line += " (" + OneLine(report.Reason) + ")";
    }
    return line;
}

ProgressLine::ProgressLine() : terminal_(::isatty(STDERR_FILENO) == 1) {}

void ProgressLine::Show(const std::string& address, const std::string& state, double seconds) {
    if (!terminal_) {
        return;
    }
    char time[32];
    std::snprintf(time, sizeof time, "  %.1f s", seconds);
    std::string line = AddressForLog(address);
    const std::size_t room = static_cast<std::size_t>(TerminalWidth()) - 1;
    const std::string tail = "  " + state + time;
    if (line.size() + tail.size() > room) {
        line = line.substr(0, room > tail.size() + 3 ? room - tail.size() - 3 : 0) + "...";
    }
    std::fprintf(stderr, "\r\033[K%s%s", line.c_str(), tail.c_str());
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::Clear() {
    if (shown_) {
        std::fputs("\r\033[K", stderr);
        shown_ = false;
    }
}

}  // namespace quoralt
