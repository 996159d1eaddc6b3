/*
 * Decides how much of a page can be captured and words the result for the user. PlanCapture first
 * applies the fixed ceiling and then shortens the height until the picture fits in half of the
 * given memory. DescribeCut turns the resulting CaptureCut into text. AvailableMemory supplies a
 * byte count, from /proc/meminfo or from a replacement held in one process-wide function.
 */
#include "capture/CaptureCeiling.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

#include "base/Error.h"

namespace quoralt {

namespace {

std::function<std::uint64_t()>& MemorySource() {
    static std::function<std::uint64_t()> source;
    return source;
}

std::uint64_t ReadMemAvailable() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t kilobytes = 0;
        if (fields >> name >> kilobytes && name == "MemAvailable:") {
            return kilobytes * 1024;
        }
    }
    // With this value the budget in PlanCapture is so large that in practice only the ceiling
    // cuts.
    return std::numeric_limits<std::uint64_t>::max();
}

std::string Grouped(int value) {
    std::string digits = std::to_string(value);
    // Works from the right so that earlier positions stay valid: 1234567 becomes 1234,567 and then
    // 1,234,567. Stopping at 0 keeps 100000 from getting a leading comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

}  // namespace

CaptureCut PlanCapture(int cssWidth, int cssHeight, double ratio, double bytesPerPixel,
                       const CaptureCeiling& ceiling, std::uint64_t availableBytes) {
    CaptureCut cut;
    cut.PageWidth = std::max(cssWidth, 0);
    cut.PageHeight = std::max(cssHeight, 0);
    cut.KeptWidth = std::min(cut.PageWidth, std::max(ceiling.MaxWidth, 1));
    cut.KeptHeight = std::min(cut.PageHeight, std::max(ceiling.MaxHeight, 1));
    if (cut.KeptWidth < cut.PageWidth || cut.KeptHeight < cut.PageHeight) {
        cut.Why = CaptureCut::Reason::Ceiling;
    }
    ratio = std::max(ratio, 1.0 / 16);
    const double budget = static_cast<double>(availableBytes) / 2;
    // Bytes for one CSS row, which spans ratio device rows: 1000 px wide at ratio 2 and 3 bytes is
    // 2000 * 3 * 2 = 12,000. With 24,000,000 bytes available the budget is 12,000,000, so 1000
    // rows fit.
    const double rowBytes = std::ceil(cut.KeptWidth * ratio) * bytesPerPixel * ratio;
    // A page of zero width leaves here, before the division by rowBytes.
    if (rowBytes <= 0 || rowBytes * cut.KeptHeight <= budget) {
        return cut;
    }
    const int rows = static_cast<int>(std::floor(budget / rowBytes));
    if (rows < 1) {
        throw Error("Not enough memory for the page", ErrorKind::TooLarge);
    }
    cut.KeptHeight = rows;
    // Replaces Ceiling when both applied, since memory set the final height.
    cut.Why = CaptureCut::Reason::Memory;
    return cut;
}

std::string DescribeCut(const CaptureCut& cut, const std::string& heightName, const std::string& widthName) {
    if (cut.Why == CaptureCut::Reason::None) {
        return {};
    }
    const bool height = cut.KeptHeight < cut.PageHeight;
    // When the ceiling cut both directions, both sizes are printed but only heightName is given as
    // the reason.
    const std::string why =
        cut.Why == CaptureCut::Reason::Memory ? "memory" : (height ? heightName : widthName);
    std::string text =
        height ? "cut at " + Grouped(cut.KeptHeight) + " of " + Grouped(cut.PageHeight) + " px" : "";
    if (cut.KeptWidth < cut.PageWidth) {
        text += (text.empty() ? "cut at " : ", ") + Grouped(cut.KeptWidth) + " of " + Grouped(cut.PageWidth) +
                " px wide";
    }
    return text + " (" + why + ")";
}

std::uint64_t AvailableMemory() {
    const std::function<std::uint64_t()>& source = MemorySource();
    return source ? source() : ReadMemAvailable();
}

void ReplaceAvailableMemory(std::function<std::uint64_t()> source) { MemorySource() = std::move(source); }

}  // namespace quoralt
