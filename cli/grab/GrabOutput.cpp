#include "cli/grab/GrabOutput.h"

#include "base/Error.h"
#include "controls/preview/PreviewModel.h"
#include "output/OutputNames.h"

namespace quoralt {

GrabOutput::GrabOutput(const GrabOptions& options, const OutputPlan& plan, const Clock& clock)
    : options_(options), plan_(plan), clock_(clock), settings_(options, plan.Format), session_(clock) {}

std::string GrabOutput::FileNameFor(const std::string& title) const {
    if (!plan_.File.empty()) {
        return plan_.File;
    }
    if (plan_.Format == OutputFormat::Pdf) {
        return FreeFileName(AutomaticPdfFileName(plan_.Folder, clock_.Now()));
    }
    return FreeFileName(AutomaticFileName(plan_.Folder, clock_.Now(), title, FormatExtension(plan_.Format)));
}

void GrabOutput::Begin() {
    if (WritesDocument()) {
        session_.OpenPdf(FileNameFor({}));
    }
}

std::string GrabOutput::SavePage(RasterImage page, const AlphaPlane& alpha, const std::string& address,
                                 const std::string& title, const PageText* text) {
    if (page.Empty()) {
        throw Error("The page has no pixels", ErrorKind::InvalidInput);
    }
    // The selection is taken as the preview takes a drawn one: corners in any order,
    // held inside the picture.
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
    session_.CheckFormatHolds(toSave, settings_, plan_.Format);
    PageText placed;
    std::optional<RasterImage> prepared = session_.Prepared(toSave, settings_, &placed);
    const RasterImage& image = prepared ? *prepared : preview.Image();
    if (WritesDocument()) {
        return session_.AddToPdf(image, settings_, toSave.Text != nullptr ? &placed : nullptr).Describe();
    }
    if (!alpha.Empty() && plan_.Format == OutputFormat::Png) {
        const AlphaPlane preparedAlpha = CaptureSession::PreparedAlpha(toSave, alpha, image);
        return session_.WriteFile(image, settings_, plan_.Format, FileNameFor(title), &preparedAlpha, &toSave)
            .Describe();
    }
    return session_.WriteFile(image, settings_, plan_.Format, FileNameFor(title), nullptr, &toSave)
        .Describe();
}

bool GrabOutput::Finish() {
    if (!session_.State().PdfOpen) {
        return true;
    }
    if (session_.Document().PageCount() == 0) {
        session_.DiscardPdf();
        return false;
    }
    session_.ClosePdf();
    return true;
}

}  // namespace quoralt
