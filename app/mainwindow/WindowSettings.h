#pragma once

#include "controls/preview/PreviewModel.h"

namespace quoralt {

// The settings the main window reads, each at the moment it needs it, from
// the controls that hold the live values.
class WindowSettings {
public:
    virtual ~WindowSettings() = default;
    // Seconds after a download completes before the page is captured anyway;
    // 0 or less means never.
    virtual int DownloadTimeout() const = 0;
    // Whether every captured page gets the stored selection.
    virtual bool AutoSelect() const = 0;
    // The stored selection's two corners (SelX1, SelY1) and (SelX2, SelY2).
    virtual PixelRect StoredSelection() const = 0;
    // Whether PDF is the chosen output format.
    virtual bool PdfChosen() const = 0;
    // Whether the page is brought to rest (lazy content loaded) before it is captured.
    virtual bool Preload() const { return true; }
    // Whether a capture takes the page's text for the PDF ("Searchable PDF").
    virtual bool PdfText() const { return true; }
};

}  // namespace quoralt
