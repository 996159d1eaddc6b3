#include "cli/grab/GrabOutput.h"

#include <unistd.h>

#include <algorithm>

#include "base/Error.h"
#include "cli/grab/PageHandOver.h"
#include "controls/preview/PreviewModel.h"
#include "output/OutputNames.h"

namespace quoralt {
namespace {

// Whether any pixel of the rectangle, corners in any order, lies on the picture.
bool Overlaps(const PixelRect& rect, int width, int height) {
    const int left = std::min(rect.X1, rect.X2);
    const int right = std::max(rect.X1, rect.X2);
    const int top = std::min(rect.Y1, rect.Y2);
    const int bottom = std::max(rect.Y1, rect.Y2);
    return left < width && right > 0 && top < height && bottom > 0;
}

}  // namespace

GrabOutput::GrabOutput(const GrabOptions& options, const OutputPlan& plan, const Clock& clock)
    : options_(options), plan_(plan), clock_(clock), settings_(options, plan.Format), session_(clock) {}

std::string GrabOutput::FileNameFor(const std::string& title, const GivenAddress& given) const {
    if (!plan_.File.empty()) {
        return plan_.ForViewport(plan_.File, given.View);
    }
    if (plan_.Names) {
        // As automatic names, a name never replaces an earlier capture.
        FileNameValues values = AddressFields(given.Address);
        values.Number = given.Number;
        values.Viewport = plan_.Viewport(given.View).Text();
        values.Title = title;
        const LocalDateTime now = clock_.Now();
        values.Date = DateField(now);
        values.Time = TimeField(now);
        return FreeFileName(NamedFile(plan_, values));
    }
    return FreeFileName(plan_.ForViewport(
        AutomaticFileName(plan_.Folder, clock_.Now(), title, FormatExtension(plan_.Format)), given.View));
}

SavedPage GrabOutput::SavePage(RasterImage page, const AlphaPlane& alpha, const std::string& address,
                               const std::string& title, const GivenAddress& given, const PageText* text) {
    if (page.Empty()) {
        throw Error("The page has no pixels", ErrorKind::InvalidInput);
    }
    // The selection is taken as the preview takes a drawn one: corners in any order,
    // held inside the picture; one wholly outside it would give a pixel of its edge.
    if (options_.Selection && !Overlaps(*options_.Selection, page.Width(), page.Height())) {
        const PixelRect& s = *options_.Selection;
        throw Error("--selection " + std::to_string(s.X1) + "," + std::to_string(s.Y1) + "," +
                        std::to_string(s.X2) + "," + std::to_string(s.Y2) + " lies outside the page of " +
                        std::to_string(page.Width()) + "x" + std::to_string(page.Height()) +
                        " pixels; nothing was written",
                    ErrorKind::InvalidInput);
    }
    PreviewModel preview;
    preview.TakeBitmap(std::move(page));
    if (options_.Selection) {
        const PixelRect& s = *options_.Selection;
        preview.Select(s.X1, s.Y1, s.X2, s.Y2);
    }
    std::optional<PixelRect> selection;
    if (preview.HasSelection()) {
        selection = preview.Selection();
    }
    const PageToSave toSave{preview.Image(), selection, address, title, true, TakesText() ? text : nullptr};
    SaveDestination destination;
    destination.Format = plan_.Format;
    if (WritesDocument()) {
        // The run's owner writes the document: the prepared page is handed over, named
        // by this worker's process id, as several workers share the folder.
        destination.HandOver = [this](const RasterImage& picture, const PageText* placed) {
            SavedPage handed;
            handed.FileName = handOverFolder_ + "/" + std::to_string(::getpid()) + "-" +
                              std::to_string(++handedOver_) + ".ppm";
            if (placed != nullptr) {
                WriteHandOverText(handed.FileName, *placed);  // before the page, which the owner waits for
            }
            WriteHandOverPage(handed.FileName, picture);
            return handed;
        };
    } else {
        destination.FileName = [this, &title, &given] { return FileNameFor(title, given); };
        // Only -o FILE names a file the user may want replaced; several workers choose
        // names in one folder at once.
        destination.Naming = plan_.File.empty() ? FileNaming::ByProgram : FileNaming::ByUser;
        destination.Alpha = &alpha;
    }
    const std::optional<SavedPage> saved = session_.Save(toSave, settings_, destination);
    if (!saved) {
        throw Error("The page has no file name to be written under", ErrorKind::InvalidInput);
    }
    return *saved;
}

}  // namespace quoralt
