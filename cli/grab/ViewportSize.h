#pragma once

#include <string>
#include <vector>

namespace quoralt {

// A size of the browser's client area, CSS pixels.
struct ViewportSize {
    int Width = 1280;
    int Height = 800;

    // "390x844": how lines, records, --name's [viewport] and file suffixes name it.
    std::string Text() const { return std::to_string(Width) + "x" + std::to_string(Height); }
    bool operator==(const ViewportSize&) const = default;
};

// The sizes --viewport knows by name.
struct ViewportPreset {
    const char* Name;
    ViewportSize Size;
};
const std::vector<ViewportPreset>& ViewportPresets();

// --viewport's value: WIDTHxHEIGHT, each from 64 to 8192, or a preset's name (letter
// case ignored). Throws Error naming the value.
ViewportSize ParseViewportSize(const std::string& text);

// "shots/page.png" at 390x844 gives "shots/page_390x844.png": a run of several sizes
// keeps each size's capture in a file of its own.
std::string WithViewportSuffix(const std::string& fileName, const ViewportSize& size);

}  // namespace quoralt
