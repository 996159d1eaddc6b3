#include "cli/grab/ChangeWatch.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "base/Error.h"
#include "capture/MatchedElementBoxes.h"
#include "image/ImageIoParams.h"
#include "image/ReplacingFile.h"
#include "image/compare/CaptureFileReader.h"
#include "image/compare/DiffPicture.h"
#include "image/compare/PictureComparison.h"
#include "writers/png/PngWriter.h"

namespace quoralt {
namespace {

int FloorDiv(int value, int by) { return value >= 0 ? value / by : -((-value + by - 1) / by); }
int CeilDiv(int value, int by) { return -FloorDiv(-value, by); }

void WriteDiffPicture(const RasterImage& picture, const std::string& fileName) {
    ReplacingFile file(fileName);
    bool aborted = false;
    try {
        SavePngFile(picture, ImageIoParams{}, file.TemporaryPath(), aborted);
    } catch (const Error& error) {
        throw file.InTermsOfTarget(error);
    }
    if (aborted) {
        throw Error("Cannot write \"" + fileName + "\": the disk took less than was written",
                    ErrorKind::FileAccess, fileName);
    }
    file.Commit();
}

}  // namespace

PixelRect SavedPictureFrame::ToFile(const PixelRect& css) const {
    return {css.X1 * Scale + ShiftX, css.Y1 * Scale + ShiftY, css.X2 * Scale + ShiftX,
            css.Y2 * Scale + ShiftY};
}

PixelRect SavedPictureFrame::ToPage(const PixelRect& file) const {
    return {FloorDiv(file.X1 - ShiftX, Scale), FloorDiv(file.Y1 - ShiftY, Scale),
            CeilDiv(file.X2 - ShiftX, Scale), CeilDiv(file.Y2 - ShiftY, Scale)};
}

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
    path.replace_extension();
    return path.string() + ".diff.png";
}

ChangeWatch::ChangeWatch(const GrabOptions& options, WebBrowser& browser, ElementPicker* picker)
    : options_(options), browser_(browser), picker_(picker) {}

void ChangeWatch::MeasureIgnored() {
    ignored_.clear();
    if (Active() && picker_ != nullptr && !options_.IgnoreElements.empty()) {
        ignored_ = MatchedElementBoxes(browser_, *picker_, options_.IgnoreElements);
    }
}

void ChangeWatch::Compare(AddressReport& report, const std::optional<PixelRect>& kept) const {
    if (!Active() || report.File.empty()) {
        return;
    }
    const std::string earlier =
        (std::filesystem::path(options_.CompareWith) / std::filesystem::path(report.File).filename())
            .string();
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
        RasterImage after = ReadCaptureFile(report.File);
        const PictureComparison comparison = ComparePictures(before, after, how);
        ChangeReport& changes = report.Changes;
        changes.Result = ChangeReport::State::Compared;
        changes.ChangedPixels = comparison.ChangedPixels;
        changes.Area =
            static_cast<std::size_t>(comparison.Width) * static_cast<std::size_t>(comparison.Height);
        for (const PixelRect& region : comparison.Regions) {
            changes.Regions.push_back(frame.ToPage(region));
        }
        if (comparison.ChangedPixels > 0) {
            const std::string diff = DiffFileName(report.File);
            WriteDiffPicture(DiffPicture(after, comparison), diff);
            changes.DiffFile = diff;
        }
    } catch (const std::bad_alloc&) {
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
