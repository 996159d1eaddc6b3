#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quoralt {

// The largest page picture taken, in CSS pixels. A taller or wider page is
// captured from its top left corner up to these sizes.
struct CaptureCeiling {
    int MaxWidth = 32767;
    int MaxHeight = 250000;
};

// Memory a capture takes per device pixel of the page, from what each path holds: the tiles keep
// only our 3-byte copy; one snapshot holds the engine's 4-byte drawing while it
// is copied (shared memory, released only once copied whole).
constexpr double TileBytesPerPixel = 3.0;
constexpr double SnapshotBytesPerPixel = 7.0;

// What part of a page a capture keeps, in CSS pixels.
struct CaptureCut {
    enum class Reason { None, Ceiling, Memory };
    Reason Why = Reason::None;
    int PageWidth = 0;
    int PageHeight = 0;
    int KeptWidth = 0;
    int KeptHeight = 0;
};

// The part of a cssWidth x cssHeight page that keeps within the ceiling and
// within half of availableBytes, at bytesPerPixel per device pixel (ratio device
// pixels per CSS pixel). Throws Error when not one row fits in memory.
CaptureCut PlanCapture(int cssWidth, int cssHeight, double ratio, double bytesPerPixel,
                       const CaptureCeiling& ceiling, std::uint64_t availableBytes);

// "cut at 250,000 of 3,000,000 px (--max-height)": what was cut and why, with
// the name the user knows the ceiling by. Empty when nothing was cut.
std::string DescribeCut(const CaptureCut& cut, const std::string& heightName, const std::string& widthName);

// MemAvailable of /proc/meminfo in bytes; the largest value when it cannot be read.
std::uint64_t AvailableMemory();

// Tests stand in a machine with this much memory; an empty function restores the real one.
void ReplaceAvailableMemory(std::function<std::uint64_t()> source);

}  // namespace quoralt
