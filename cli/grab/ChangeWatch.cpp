/*
 * Compares each captured page with the file of the same name in an earlier run's folder and leaves
 * the outcome in report.Changes. MeasureIgnored, CompareBeforeSaving and Compare are meant to run
 * in that order for each page, and the last two share CompareFile. The flag comparedBeforeSaving_
 * carries over whether the pixels in memory were already used, so that Compare need not read the
 * file back. Ignored boxes and reported regions are in CSS pixels while pictures are compared in
 * file pixels; SavedPictureFrame converts between the two.
 */
#include "cli/grab/ChangeWatch.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "base/Error.h"
#include "capture/MatchedElementBoxes.h"
#include "image/ImageIoParams.h"
#include "image/OutputStream.h"
#include "image/ReplacingFile.h"
#include "image/compare/CaptureFileReader.h"
#include "image/compare/DiffPicture.h"
#include "image/compare/PictureComparison.h"
#include "writers/png/PngWriter.h"

namespace quoralt {
namespace {

// Integer division truncates towards zero, so negative values are rounded by hand: FloorDiv(-3, 2)
// is -((3 + 1) / 2) = -2, not -1. by must be positive.
int FloorDiv(int value, int by) { return value >= 0 ? value / by : -((-value + by - 1) / by); }
// Rounding up is rounding down mirrored at zero: CeilDiv(3, 2) is -FloorDiv(-3, 2) = 2.
int CeilDiv(int value, int by) { return -FloorDiv(-value, by); }

// Encoded as it is drawn, row by row: no second copy of a long page.
void WriteDiffPicture(const RasterImage& after, const PictureComparison& comparison,
                      const std::string& fileName) {
    ReplacingFile file(fileName);
    try {
        DiffIndexRows rows(after, comparison);
        FileOutputStream stream(file.TemporaryPath());
        WritePng(stream, rows, DiffIndexRows::Palette(), ImageIoParams{});
        // Closed before Commit, so that the temporary file is complete when it takes the target's
        // place.
        stream.Close();
    } catch (const Error& error) {
        throw file.InTermsOfTarget(error);
    }
    file.Commit();
}

}  // namespace

PixelRect SavedPictureFrame::ToFile(const PixelRect& css) const {
    return {css.X1 * Scale + ShiftX, css.Y1 * Scale + ShiftY, css.X2 * Scale + ShiftX,
            css.Y2 * Scale + ShiftY};
}

// Near edges round down and far edges up, so a partly covered CSS pixel counts as covered: at
// Scale 2 without shift, file columns 3 to 5 become page columns 1 to 3.
PixelRect SavedPictureFrame::ToPage(const PixelRect& file) const {
    return {FloorDiv(file.X1 - ShiftX, Scale), FloorDiv(file.Y1 - ShiftY, Scale),
            CeilDiv(file.X2 - ShiftX, Scale), CeilDiv(file.Y2 - ShiftY, Scale)};
}

// kept is in CSS pixels and is multiplied by Scale, while the selection is already in picture
// pixels and is not. With Scale 2, kept->X1 = 10 and a selection from column 5, ShiftX is -20 - 5
// = -25, so CSS column 15 lies at file column 5. pageWidth and pageHeight must not be negative, as
// std::clamp needs its bounds in order.
SavedPictureFrame FrameOfSavedPicture(const GrabOptions& options, const std::optional<PixelRect>& kept,
                                      int pageWidth, int pageHeight, int savedHeight) {
    SavedPictureFrame frame;
    frame.Scale = std::max(options.Scale, 1);
    int keptHeight = pageHeight;
    if (kept) {
        // --element's cut is held inside the page.
        frame.ShiftX -= std::max(kept->X1, 0) * frame.Scale;
        frame.ShiftY -= std::max(kept->Y1, 0) * frame.Scale;
    }
    if (options.Selection) {
        // As the preview takes it: corners in any order, held inside the picture.
        const PixelRect& s = *options.Selection;
        const int left = std::clamp(std::min(s.X1, s.X2), 0, pageWidth);
        const int top = std::clamp(std::min(s.Y1, s.Y2), 0, pageHeight);
        const int bottom = std::clamp(std::max(s.Y1, s.Y2), 0, pageHeight);
        frame.ShiftX -= left;
        frame.ShiftY -= top;
        keptHeight = bottom - top;
    }
    // The header line sits above the picture.
    frame.ShiftY += std::max(savedHeight - keptHeight, 0);
    return frame;
}

std::string DiffFileName(const std::string& savedFile) {
    std::filesystem::path path(savedFile);
    // Takes off the last extension only, so "a.b.png" gives "a.b.diff.png".
    path.replace_extension();
    return path.string() + ".diff.png";
}

ChangeWatch::ChangeWatch(const GrabOptions& options, const OutputPlan& plan, WebBrowser& browser,
                         ElementPicker* picker)
    : options_(options), plan_(plan), browser_(browser), picker_(picker) {}

void ChangeWatch::MeasureIgnored() {
    // Cleared first, so that boxes of the page before are not masked on this one, even if
    // measuring throws.
    ignored_.clear();
    if (Active() && picker_ != nullptr && !options_.IgnoreElements.empty()) {
        ignored_ = MatchedElementBoxes(browser_, *picker_, options_.IgnoreElements);
    }
}

void ChangeWatch::CompareBeforeSaving(AddressReport& report, const RasterImage& picture,
                                      const std::optional<PixelRect>& kept, const GivenAddress& given,
                                      const std::string& title) {
    comparedBeforeSaving_ = false;
    // An unset format means JPG, whose lossy encoding changes the pixels; such a page has to wait
    // for Compare and be read back.
    const bool exact = options_.Format.value_or(OutputFormat::Jpg) != OutputFormat::Jpg &&
                       !options_.Selection && options_.Header.empty() && !options_.NoDefaultBackground;
    if (!Active() || !exact || !plan_.Names) {
        return;
    }
    FileNameValues values = AddressFields(given.Address);
    values.Number = given.Number;
    values.Title = title;
    values.Viewport = plan_.Viewport(given.View).Text();
    CompareFile(report, &picture, NamedFile(plan_, values), kept);
    // Set whatever CompareFile found, so a missing earlier file or a failure is not tried a second
    // time by Compare.
    comparedBeforeSaving_ = true;
}

void ChangeWatch::Compare(AddressReport& report, const std::optional<PixelRect>& kept) {
    // The flag is taken and reset before any return, so it cannot carry over to the next page.
    const bool compared = comparedBeforeSaving_;
    comparedBeforeSaving_ = false;
    if (!Active()) {
        return;
    }
    if (!report.Captured || report.File.empty()) {
        std::error_code ignored;
        // CompareBeforeSaving may have written a diff picture for a file that then was not saved.
        // The error code keeps a failed removal from throwing.
        if (!report.Changes.DiffFile.empty()) {
            std::filesystem::remove(report.Changes.DiffFile, ignored);
        }
        report.Changes = ChangeReport{};
        return;
    }
    if (!compared) {
        CompareFile(report, nullptr, report.File, kept);
    }
}

void ChangeWatch::CompareFile(AddressReport& report, const RasterImage* after, const std::string& file,
                              const std::optional<PixelRect>& kept) {
    report.Changes = ChangeReport{};
    // Only the file name is taken over: "new/1.png" is looked up as "1.png" in the CompareWith
    // folder.
    const std::string earlier =
        (std::filesystem::path(options_.CompareWith) / std::filesystem::path(file).filename()).string();
    // With an error code, a path that cannot be examined counts as not there instead of throwing.
    std::error_code unknown;
    if (!std::filesystem::exists(earlier, unknown)) {
        report.Changes.Result = ChangeReport::State::NoEarlier;
        report.Changes.Problem = "nothing to compare with: " + earlier + " is not there";
        return;
    }
    try {
        const SavedPictureFrame frame =
            FrameOfSavedPicture(options_, kept, report.PageWidth, report.PageHeight, report.Height);
        ComparisonOptions how;
        how.Threshold = options_.ChangeThreshold;
        for (const PixelRect& box : ignored_) {
            how.Masks.push_back(frame.ToFile(box));
        }
        RasterImage before = ReadCaptureFile(earlier);
        // Declared outside the if, because after points to it until the diff picture is written.
        RasterImage readBack;
        if (after == nullptr) {
            readBack = ReadCaptureFile(file);
            after = &readBack;
        }
        const PictureComparison comparison = ComparePictures(before, *after, how);
        ChangeReport& changes = report.Changes;
        changes.Result = ChangeReport::State::Compared;
        changes.ChangedPixels = comparison.ChangedPixels;
        // Widened before multiplying, since the product for a long page could overflow int.
        changes.Area =
            static_cast<std::size_t>(comparison.Width) * static_cast<std::size_t>(comparison.Height);
        for (const PixelRect& region : comparison.Regions) {
            changes.Regions.push_back(frame.ToPage(region));
        }
        if (comparison.ChangedPixels > 0) {
            const std::string diff = DiffFileName(file);
            WriteDiffPicture(*after, comparison, diff);
            // Set after the write succeeded, so DiffFile does not name a picture that failed to be
            // written.
            changes.DiffFile = diff;
        }
    } catch (const std::bad_alloc&) {
        // Starts over, because the counts and regions may be filled in already when writing the
        // diff picture fails. bad_alloc has its own handler ahead of std::exception, its base
        // class.
        report.Changes = ChangeReport{};
        report.Changes.Result = ChangeReport::State::Failed;
        report.Changes.Problem = "not compared: not enough memory";
    } catch (const std::exception& error) {
        report.Changes = ChangeReport{};
        report.Changes.Result = ChangeReport::State::Failed;
        report.Changes.Problem = std::string("not compared: ") + error.what();
    }
}

}  // namespace quoralt
