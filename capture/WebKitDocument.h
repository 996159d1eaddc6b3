#pragma once

#include <cairomm/surface.h>

#include <cstdint>
#include <memory>
#include <string>

#include "capture/WebDocument.h"

namespace quoralt {

// What the document objects need of the browser layer. The browser may go
// away while a document object is still held; every call then fails.
class PageAccess {
public:
    virtual ~PageAccess() = default;
    // Runs script in the main frame; its result as text. Throws Error.
    virtual std::string RunScript(const std::string& script) = 0;
    // The visible area in device pixels. Throws Error.
    virtual Cairo::RefPtr<Cairo::ImageSurface> SnapshotVisibleArea() = 0;
    // Width of the visible area in CSS pixels, scroll bars included.
    virtual double ViewportCssWidth() = 0;
    // Changes each time a new top-level document is committed.
    virtual std::uint64_t DocumentGeneration() const = 0;
};

// The current document of page, read through script and snapshots.
std::shared_ptr<WebDocument> MakeWebKitDocument(std::weak_ptr<PageAccess> page);

// Paints the device-pixel snapshot at (2, 2) of target, scaled down to CSS
// pixels by scale (device pixels per CSS pixel), clipped to target.
// Translucent pixels are laid on white.
void PaintSnapshot(const Cairo::RefPtr<Cairo::ImageSurface>& snapshot, double scale, RasterImage& target);

}  // namespace quoralt
