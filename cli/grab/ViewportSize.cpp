/*
 * Reads a viewport size from a preset's name or a WIDTHxHEIGHT pair, and puts a size into a file
 * name. Names are tried first, and the range check applies to typed pairs alone.
 */
#include "cli/grab/ViewportSize.h"

#include <filesystem>
#include <optional>

#include "base/Error.h"
#include "cli/common/CommandLine.h"

namespace quoralt {

// Built once on the first call, so the returned reference stays valid. Names must be in lower
// case, because ParseViewportSize compares them with lowered text.
const std::vector<ViewportPreset>& ViewportPresets() {
    static const std::vector<ViewportPreset> presets{
        {"phone", {390, 844}},
        {"tablet", {820, 1180}},
        {"desktop", {1280, 800}},
        {"wide", {1920, 1080}},
    };
    return presets;
}

ViewportSize ParseViewportSize(const std::string& text) {
    // Lowering also lets "390X844" split at the 'x' below.
    const std::string lowered = Lower(text);
    for (const ViewportPreset& preset : ViewportPresets()) {
        if (lowered == preset.Name) {
            return preset.Size;
        }
    }
    const auto size = WholeNumberPair(lowered, 'x');
    // The renderer steps by the client size less 4 pixels, so tiny views are useless.
    const auto usable = [](long long side) { return side >= 64 && side <= 8192; };
    if (!size || !usable(size->first) || !usable(size->second)) {
        throw Error(
            "--viewport wants WIDTHxHEIGHT, each from 64 to 8192, or phone, tablet, desktop or wide, "
            "not \"" +
            text + "\"");
    }
    // The range check has already run on the wider type, so the casts to int lose nothing.
    return ViewportSize{static_cast<int>(size->first), static_cast<int>(size->second)};
}

std::string WithViewportSuffix(const std::string& fileName, const ViewportSize& size) {
    const std::filesystem::path path(fileName);
    const std::string extension = path.extension().string();
    // Without an extension the suffix goes at the end: "shots/page" gives "shots/page_390x844".
    // Only the last extension counts, so "a.tar.gz" gives "a.tar_390x844.gz".
    const std::string stem = fileName.substr(0, fileName.size() - extension.size());
    return stem + "_" + size.Text() + extension;
}

}  // namespace quoralt
