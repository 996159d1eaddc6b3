#pragma once

#include <optional>
#include <string>
#include <vector>

#include "capture/ElementPicker.h"
#include "capture/WebBrowser.h"
#include "cli/grab/AddressReport.h"
#include "cli/grab/GrabOptions.h"
#include "cli/grab/GrabOutput.h"
#include "cli/grab/OutputPlan.h"
#include "image/PixelRect.h"

namespace quoralt {

// --compare-with in the worker: each saved file against the file of the same name in
// the earlier run's folder, what --ignore-elements matches left out of both.
class ChangeWatch {
public:
    // picker: for --ignore-elements; may be null without them.
    ChangeWatch(const GrabOptions& options, const OutputPlan& plan, WebBrowser& browser,
                ElementPicker* picker);

    bool Active() const { return !options_.CompareWith.empty(); }

    // Before the capture: where the ignored elements lie. Throws Error when the page
    // does not answer.
    void MeasureIgnored();
    // Just before the page is saved: where its file will hold exactly these pixels (a
    // PNG or BMP without selection, header or transparency), the page is compared as
    // it stands, with the earlier run's file of the name --name gives it, and the diff
    // picture is written beside the file to be. Nothing is copied or read back.
    // kept: the box --element kept of the page, CSS pixels; nullopt: the whole page.
    void CompareBeforeSaving(AddressReport& report, const RasterImage& picture,
                             const std::optional<PixelRect>& kept, const GivenAddress& given,
                             const std::string& title);
    // After the save: a page not compared yet is read back from report.File and
    // compared. Fills report.Changes, writes the diff picture when something changed,
    // or says why nothing could be compared; a page that was not saved has no changes.
    void Compare(AddressReport& report, const std::optional<PixelRect>& kept);

private:
    // Compares after (the picture of `file`, whose name the earlier file shares).
    void CompareFile(AddressReport& report, const RasterImage* after, const std::string& file,
                     const std::optional<PixelRect>& kept);

    const GrabOptions& options_;
    const OutputPlan& plan_;
    WebBrowser& browser_;
    ElementPicker* picker_;
    std::vector<PixelRect> ignored_;  // CSS pixels of the page
    bool comparedBeforeSaving_ = false;
};

// Where the picture of a page's file lies on the page: file pixel = CSS pixel x Scale
// + Shift (the selection and the header line move it; --element cuts it).
struct SavedPictureFrame {
    int Scale = 1;
    int ShiftX = 0;
    int ShiftY = 0;

    PixelRect ToFile(const PixelRect& css) const;
    // The CSS pixels a box of the file covers, rounded outwards.
    PixelRect ToPage(const PixelRect& file) const;
};

// The frame of a saved page: pageWidth x pageHeight device pixels were captured (after
// --element's cut), savedHeight is the file's height (the header line adds to it).
SavedPictureFrame FrameOfSavedPicture(const GrabOptions& options, const std::optional<PixelRect>& kept,
                                      int pageWidth, int pageHeight, int savedHeight);

// "dir/page.jpg" gives "dir/page.diff.png".
std::string DiffFileName(const std::string& savedFile);

}  // namespace quoralt
