/*
 * Turns a captured page into a saved result and keeps the state that the rest of the program
 * watches. Save checks the format's size limit, crops and adds the header line, optionally lets
 * the caller keep the prepared picture, then hands it over, adds it to the open PDF or writes a
 * file. One parameter set, params_, is carried from save to save and is also used to close the
 * PDF. Changes to the session state pass through Change, which tells the observers. A PDF must be
 * opened before pages can be added to it.
 */
#include "output/CaptureSession.h"

#include <filesystem>
#include <utility>

#include "base/Error.h"
#include "base/Version.h"
#include "image/ReplacingFile.h"
#include "output/FormatLimits.h"
#include "output/HeaderStamp.h"
#include "output/HeaderText.h"
#include "output/OutputNames.h"
#include "output/OutputTexts.h"
#include "output/PageTextPlacement.h"
#include "writers/file/ImageFile.h"
#include "writers/pdf/PdfPaper.h"
#include "writers/pdf/PdfProgramInformation.h"

namespace quoralt {

std::string SavedPage::Describe() const {
    // Sheets count from 1, so zero marks a plain file. Sheets 3 to 5 of out.pdf read "out.pdf,
    // pages 3-5"; 3 to 3 reads "out.pdf, page 3".
    if (FirstSheet == 0) {
        return FileName;
    }
    if (LastSheet <= FirstSheet) {
        return FileName + ", page " + std::to_string(FirstSheet);
    }
    return FileName + ", pages " + std::to_string(FirstSheet) + "-" + std::to_string(LastSheet);
}

struct CaptureSession::HeaderLine {
    std::string Text;
    HeaderFont Font;
};

CaptureSession::CaptureSession(const Clock& clock, PdfDocumentSeams pdfSeams)
    : clock_(clock), document_(std::move(pdfSeams)) {}

// The number returned is the key for Forget. The observer is not called on registration, only on
// later changes.
int CaptureSession::Observe(std::function<void(const SessionState&)> observer) {
    observers_.emplace_back(nextObserver_, std::move(observer));
    return nextObserver_++;
}

void CaptureSession::Forget(int observer) {
    std::erase_if(observers_, [observer](const auto& entry) { return entry.first == observer; });
}

// The change is made on a copy, so an exception from it leaves the state as it was, and a change
// with no effect notifies nobody. The new state is in place before the first observer runs. Since
// the round goes over a copy of the list, an observer forgotten during it is still called once
// more.
void CaptureSession::Change(const std::function<void(SessionState&)>& change) {
    SessionState next = state_;
    change(next);
    if (next == state_) {
        return;
    }
    state_ = next;
    // A copy: an observer may forget itself or others meanwhile.
    const auto observers = observers_;
    for (const auto& [number, observer] : observers) {
        observer(state_);
    }
}

// The state is changed last, so observers hear of an open PDF only after the document was created;
// if Create throws, they hear nothing.
void CaptureSession::OpenPdf(const std::string& fileName) {
    document_.Create(fileName);
    SetProgramPdfInformation(params_);
    Change([](SessionState& state) { state.PdfOpen = true; });
}

void CaptureSession::ClosePdf() { ClosePdfAs(document_.FileName()); }

void CaptureSession::ClosePdfAs(const std::string& fileName) {
    try {
        document_.CloseAs(fileName, params_);
    } catch (...) {
        // A failed close may leave the document open or not, so the document is asked and the
        // state follows its answer before the error goes on to the caller.
        const bool open = document_.IsOpen();
        Change([open](SessionState& state) { state.PdfOpen = open; });
        throw;
    }
    Change([](SessionState& state) { state.PdfOpen = false; });
}

void CaptureSession::DiscardPdf() {
    document_.Discard();
    Change([](SessionState& state) { state.PdfOpen = false; });
}

// Gives the header with its template filled in, or nullopt when the template is empty or the
// page's header is not pending.
std::optional<CaptureSession::HeaderLine> CaptureSession::PendingHeader(
    const PageToSave& page, const OutputSettings& settings) const {
    const std::string header = settings.Header();
    if (header.empty() || !page.HeaderPending) {
        return std::nullopt;
    }
    // The clock is read once, so the date and the time in the header belong to the same moment.
    const LocalDateTime now = clock_.Now();
    const HeaderValues values{page.Address, page.Title, LocaleShortDate(now), LocaleLongTime(now)};
    return HeaderLine{ExpandHeaderTemplate(header, values),
                      HeaderFont{settings.FontName(), HeaderFontSizeFromText(settings.FontSizeText()),
                                 settings.ForegroundColor(), settings.BackgroundColor()}};
}

void CaptureSession::CheckFormatHolds(const PageToSave& page, const OutputSettings& settings,
                                      OutputFormat format) const {
    ImageSize size = SizeAfterCrop(page.Image, page.Selection);
    if (const std::optional<HeaderLine> header = PendingHeader(page, settings)) {
        size.Height += HeaderLineHeight(header->Text, header->Font);
    }
    if (const std::optional<std::string> message = FormatLimitMessage(format, size.Width, size.Height)) {
        throw Error(*message, ErrorKind::TooLarge);
    }
}

std::optional<RasterImage> CaptureSession::Prepared(const PageToSave& page,
                                                    const OutputSettings& settings) const {
    return Prepared(page, settings, nullptr);
}

// An empty result means that neither crop nor header applied and page.Image is to be used as it
// is, which spares a copy of a large picture. If text is given and the page has text, the words
// are placed to match the prepared picture; otherwise text is left untouched.
std::optional<RasterImage> CaptureSession::Prepared(const PageToSave& page, const OutputSettings& settings,
                                                    PageText* text) const {
    std::optional<RasterImage> cropped;
    if (page.Selection) {
        cropped = CroppedToSelection(page.Image, *page.Selection);
    }
    const std::optional<HeaderLine> header = PendingHeader(page, settings);
    // The header goes on the cropped picture if there is one, else on the full page. Without a
    // header the crop is passed on, and it may be empty.
    std::optional<RasterImage> prepared =
        header ? WithHeader(cropped ? *cropped : page.Image, header->Text, header->Font) : std::move(cropped);
    if (text != nullptr && page.Text != nullptr) {
        TextPlacement placement;
        placement.PictureWidth = page.Image.Width();
        placement.PictureHeight = page.Image.Height();
        if (page.Selection) {
            placement.Kept = CropArea(page.Image.Width(), page.Image.Height(), *page.Selection);
        }
        if (header && prepared) {
            // The same line WithHeader drew: its height is what it added.
            const int kept = placement.Kept ? placement.Kept->Y2 - placement.Kept->Y1 : page.Image.Height();
            // Taken from the result, not measured again: with rows 100 to 700 kept and a prepared
            // height of 620, the header is 620 - 600 = 20 high.
            placement.HeaderHeight = prepared->Height() - kept;
            placement.HeaderWords = HeaderWords(header->Text, header->Font, prepared->Width());
        }
        *text = PlacePageText(*page.Text, placement);
    }
    return prepared;
}

std::optional<SavedPage> CaptureSession::Save(const PageToSave& page, const OutputSettings& settings,
                                              const SaveDestination& destination, const KeepPrepared& keep) {
    // Refused before anything changes, so the whole capture stays to be saved another way.
    CheckFormatHolds(page, settings, destination.Format);
    PageText placed;
    std::optional<RasterImage> prepared = Prepared(page, settings, &placed);
    std::optional<PageText> text;
    if (page.Text != nullptr) {
        text = std::move(placed);
    }
    // Points at the local results, or at the page's own picture when nothing had to be prepared.
    KeptPage kept{prepared ? &*prepared : &page.Image, text ? &*text : nullptr};
    if (keep) {
        // Both results are moved away here, so the pointers above are replaced by those keep
        // returns. Its Picture is dereferenced below: it must not be null and must live until Save
        // returns.
        kept = keep(std::move(prepared), std::move(text));
    }
    std::optional<SavedPage> saved = SaveTo(page, *kept.Picture, kept.Text, settings, destination);
    if (saved) {
        // The size reported is that of the prepared picture, after the crop and with the header
        // line.
        saved->Width = kept.Picture->Width();
        saved->Height = kept.Picture->Height();
    }
    return saved;
}

// The destinations are tried in order: a hand-over takes precedence over any format, then the PDF,
// then a file. Nullopt means that nothing was saved, which is not an error.
std::optional<SavedPage> CaptureSession::SaveTo(const PageToSave& page, const RasterImage& picture,
                                                const PageText* text, const OutputSettings& settings,
                                                const SaveDestination& destination) {
    if (destination.HandOver) {
        return destination.HandOver(picture, text);
    }
    if (destination.Format == OutputFormat::Pdf) {
        return AddToPdf(picture, settings, text);
    }
    // The name is asked for only now, so a hand-over or a PDF page never calls FileName. An empty
    // answer ends the save quietly.
    const std::string name = destination.FileName ? destination.FileName() : std::string();
    if (name.empty() || destination.Format == OutputFormat::None) {
        return std::nullopt;
    }
    // Transparency goes into PNG files only; for other formats the alpha plane is ignored.
    if (destination.Alpha != nullptr && !destination.Alpha->Empty() &&
        destination.Format == OutputFormat::Png) {
        const AlphaPlane alpha = PreparedAlpha(page, *destination.Alpha, picture);
        return WriteFile(picture, settings, destination.Format, name, &alpha, &page, destination.Naming);
    }
    return WriteFile(picture, settings, destination.Format, name, nullptr, &page, destination.Naming);
}

SavedPage CaptureSession::AddToPdf(const RasterImage& image, const OutputSettings& settings,
                                   const PageText* text) {
    if (!document_.IsOpen()) {
        throw Error(kNoPdfOpenNotice, ErrorKind::WrongState);
    }
    params_.JpegQuality = settings.Quality();
    params_.PdfCompression = PdfCompression::Jpeg;
    const int paperEntry = settings.PaperSizeIndex();
    const PaperSize paper =
        PaperSizeForEntry(paperEntry, image.Width(), image.Height(), settings.CaptureScale());
    params_.PdfPaperWidth = paper.Width;
    params_.PdfPaperHeight = paper.Height;
    // Continuing over several sheets needs both a paper entry that is a sheet and the user's
    // setting.
    params_.PdfContinueLongPages = IsSheetEntry(paperEntry) && settings.ContinueLongPages();
    params_.PdfTitle = kPdfTitle;
    // Read before the page is added, to tell which sheets are new: with 4 before and 6 after, the
    // result says 5 to 6.
    const std::size_t before = document_.PageCount();
    document_.AddPage(image, params_, settings.PdfText() ? text : nullptr);
    // A long page continued over several sheets adds more than one.
    return SavedPage{document_.FileName(), before + 1, document_.PageCount()};
}

// Repeats on the alpha plane what Prepared did to the picture, so that both have the same height.
// If the crop is 600 high and the prepared picture 620, 20 opaque rows go on top for the header.
AlphaPlane CaptureSession::PreparedAlpha(const PageToSave& page, const AlphaPlane& alpha,
                                         const RasterImage& prepared) {
    if (alpha.Empty()) {
        return alpha;
    }
    const AlphaPlane cropped = page.Selection ? CroppedAlpha(alpha, *page.Selection) : alpha;
    // Whatever Prepared added to the height is the header line, above the page.
    return WithOpaqueRowsAbove(cropped, prepared.Height() - cropped.Height());
}

SavedPage CaptureSession::WriteFile(const RasterImage& image, const OutputSettings& settings,
                                    OutputFormat format, const std::string& fileName, const AlphaPlane* alpha,
                                    const PageToSave* source, FileNaming naming) {
    // Written under a temporary name in the same folder: a failed write leaves no
    // file behind, and a file of that name stays as it was.
    ReplacingFile output(fileName);
    const std::string& temporary = output.TemporaryPath();
    // The parameter set keeps what the last file was written with.
    if (format == OutputFormat::Jpg) {
        params_.JpegQuality = settings.Quality();
    } else if (format == OutputFormat::Gif) {
        params_.GifInterlaced = false;
    }
    ImageFileOptions options{params_, settings.Quality(), settings.Lossless(), alpha};
    if (format == OutputFormat::Png) {
        // Without a source page, the title and address are written as empty texts.
        options.Params.PngText = {{"Title", source != nullptr ? source->Title : ""},
                                  {"Source", source != nullptr ? source->Address : ""},
                                  {"Creation Time", Rfc1123Time(clock_.Now())},
                                  {"Software", std::string("Quoralt ") + VersionNumber}};
    }
    // An error here leaves before either commit below, so the target name is not touched.
    try {
        WriteImageFile(format, image, options, temporary);
    } catch (const Error& error) {
        // A file the disk did not take whole is not a saved capture.
        throw output.InTermsOfTarget(error);
    }
    if (naming == FileNaming::ByProgram) {
        // The file may end up under another name than the one asked for, so the name is read back
        // from output after the commit. If shots/page.png was asked for and the target ends in
        // page-2.png, shots/page-2.png is returned.
        output.CommitAsNewFile(FreeFileName);
        // The name taken, in the folder and form it was given in.
        const std::string taken = std::filesystem::path(output.TargetPath()).filename().string();
        return SavedPage{std::filesystem::path(fileName).replace_filename(taken).string(), 0, 0};
    }
    output.Commit();
    return SavedPage{fileName, 0, 0};
}

// Clears a stop request left from an earlier list, which would otherwise still stand when the new
// one starts. The three fields change in one step, so observers are told once.
void CaptureSession::BeginList() {
    Change([](SessionState& state) {
        state.ListRunning = true;
        state.StopRequested = false;
        state.Waiting = false;
    });
}

// StopRequested is left as it is, so it can still be seen after the end whether a stop was asked
// for; BeginList resets it.
void CaptureSession::EndList() {
    Change([](SessionState& state) {
        state.ListRunning = false;
        state.Waiting = false;
    });
}

// Setting the value it already has notifies nobody, so it can be called repeatedly.
void CaptureSession::SetWaiting(bool waiting) {
    Change([waiting](SessionState& state) { state.Waiting = waiting; });
}

// Only raises the flag and tells the observers; work in progress is not interrupted here, so
// whoever runs the list has to look at the state.
void CaptureSession::RequestStop() {
    Change([](SessionState& state) { state.StopRequested = true; });
}

}  // namespace quoralt
