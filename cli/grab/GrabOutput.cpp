#include "cli/grab/GrabOutput.h"

#include <filesystem>
#include <system_error>

#include "base/Error.h"
#include "output/OutputNames.h"

namespace quoralt {

std::optional<ImageSelection> GrabOutput::Window::PreviewSelection() const {
    if (!Preview.HasSelection()) {
        return std::nullopt;
    }
    const quoralt::PreviewSelection s = Preview.Selection();
    return ImageSelection{s.X1, s.Y1, s.X2, s.Y2};
}

void GrabOutput::Window::SetPreviewImage(RasterImage image) {
    Preview.SetImage(std::move(image));
    Preview.RemoveSelection();
}

void GrabOutput::Answers::ShowNotice(const std::string& text) { throw Error(text); }

void GrabOutput::Answers::ShowError(const std::string& text) { throw Error(text); }

std::optional<std::string> GrabOutput::Answers::AskSaveFile(const FileDialogOptions&) {
    if (NextName.empty()) {
        return std::nullopt;
    }
    return std::exchange(NextName, {});
}

GrabOutput::GrabOutput(const GrabOptions& options, const OutputPlan& plan, const Clock& clock)
    : options_(options),
      plan_(plan),
      clock_(clock),
      settings_(options, plan.Format),
      context_{window_, settings_, answers_, log_, clock_},
      save_(context_, document_),
      pdfCommands_(context_, document_) {}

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
    if (!WritesDocument()) {
        return;
    }
    answers_.NextName = FileNameFor({});
    pdfCommands_.OnNewPdfClicked();
    if (!document_.IsOpen()) {
        throw Error("The PDF file could not be opened");
    }
}

std::string GrabOutput::SavePage(RasterImage page, const std::string& address, const std::string& title) {
    if (page.Empty()) {
        throw Error("The page has no pixels");
    }
    window_.Preview.RemoveSelection();
    window_.Preview.TakeBitmap(std::move(page));
    if (options_.Selection) {
        const ImageSelection& s = *options_.Selection;
        window_.Preview.Select(s.X1, s.Y1, s.X2, s.Y2);
    }
    window_.Address = address;
    window_.Title = title;
    window_.Pending = true;

    if (WritesDocument()) {
        const std::size_t before = document_.PageCount();
        save_.OnSaveClicked();
        if (document_.PageCount() != before + 1) {
            throw Error("The page was not added to the PDF file");
        }
        return document_.FileName() + ", page " + std::to_string(document_.PageCount());
    }
    const std::string name = FileNameFor(title);
    answers_.NextName = name;
    save_.OnSaveClicked();
    if (!answers_.NextName.empty()) {
        answers_.NextName.clear();
        throw Error("The page was not saved");
    }
    return name;
}

bool GrabOutput::Finish() {
    if (!document_.IsOpen()) {
        return true;
    }
    const std::string name = document_.FileName();
    const bool empty = document_.PageCount() == 0;
    pdfCommands_.CloseQuietly();
    if (empty) {
        std::error_code ignored;
        std::filesystem::remove(name, ignored);
        return false;
    }
    return true;
}

}  // namespace quoralt
