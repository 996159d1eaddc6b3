#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Clock.h"
#include "image/AlphaPlane.h"
#include "image/ImageIoParams.h"
#include "image/OutputFormat.h"
#include "image/PageText.h"
#include "image/RasterImage.h"
#include "output/ImageCanvas.h"
#include "output/OpenPdfDocument.h"
#include "output/OutputSettings.h"
#include "output/SessionState.h"

namespace quoralt {

// A captured page as Save sees it: the picture, the part of it that was selected,
// and what its header names. HeaderPending is false once the header is on the picture,
// so a second Save of the same page stamps no second line.
struct PageToSave {
    const RasterImage& Image;
    std::optional<PixelRect> Selection;
    std::string Address;
    std::string Title;
    bool HeaderPending = true;
    // What the page says, on Image's pixels; null when its text was not taken.
    const PageText* Text = nullptr;
};

// Who named a file: the user, who asked for a file of that name to be replaced, or the
// program, whose name gives way to the next free one when it is found taken at the last
// moment (another process saving under the same name).
enum class FileNaming { ByUser, ByProgram };

// Where a saved page went: a file of its own, or sheets of the open PDF document.
struct SavedPage {
    std::string FileName;
    // Sheets of the document, counted from 1; both 0 for a file of its own.
    std::size_t FirstSheet = 0;
    std::size_t LastSheet = 0;
    // The picture as written, after the selection and the header line (set by Save).
    int Width = 0;
    int Height = 0;

    // "name", "name, page 3" or "name, pages 3-7".
    std::string Describe() const;
};

// Where Save puts a page: a page of the open PDF document, a file, or the caller's hands.
struct SaveDestination {
    // Pdf: the open document; another format: a file; None: nothing is written.
    OutputFormat Format = OutputFormat::None;
    // The file's name, asked for once the page is prepared (a dialog may ask the user);
    // empty: nothing is written.
    std::function<std::string()> FileName;
    FileNaming Naming = FileNaming::ByUser;
    // PNG: the capture's coverage, of the page's own picture.
    const AlphaPlane* Alpha = nullptr;
    // Set: the prepared page goes to the caller instead (quoralt-grab's workers hand
    // PDF pages over to the run's owner).
    std::function<SavedPage(const RasterImage& picture, const PageText* text)> HandOver;
};

// The page as its keeper holds it after Save prepared it: what is written.
struct KeptPage {
    const RasterImage* Picture = nullptr;
    const PageText* Text = nullptr;
};

// Told the page as Save prepared it, before it is written: the picture when the crop or
// the header changed it, the text when the page has one. Whoever shows the page keeps
// them and says where, so the page is written from there and no copy is made.
using KeepPrepared =
    std::function<KeptPage(std::optional<RasterImage>&& picture, std::optional<PageText>&& text)>;

// The output side of capturing: the open PDF document, the state of a list run, and
// the plain operations on a captured page. It knows no window: the main window and
// quoralt-grab both drive sessions, and several sessions can live in one process, each
// with its own document and state.
class CaptureSession {
public:
    explicit CaptureSession(const Clock& clock, PdfDocumentSeams pdfSeams = {});
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    const SessionState& State() const { return state_; }
    // Called after every change of State(), until Forget is given the number it returns.
    int Observe(std::function<void(const SessionState&)> observer);
    void Forget(int observer);

    // The open document (or none).
    const OpenPdfDocument& Document() const { return document_; }
    // The parameters the writers were last given.
    const ImageIoParams& WriterParams() const { return params_; }
    // Creates the file and opens an empty document on it. Throws Error when the file
    // cannot be created or a document is already open.
    void OpenPdf(const std::string& fileName);
    // Writes the document whole under its name. On failure it throws Error and
    // State().PdfOpen tells whether the document is still there to be closed again.
    void ClosePdf();
    // The same under another name, for a document its own folder cannot take.
    void ClosePdfAs(const std::string& fileName);
    // Drops the open document with its pages; its empty file is removed.
    void DiscardPdf();

    // Save, the one sequence both front ends run: the page is checked against the
    // format's limits, cropped to its selection and stamped with its pending header,
    // told to keep (when given), then added to the open document, written or handed
    // over. nullopt when nothing was written (no file name, no format). Throws Error;
    // what keep was told stays told.
    std::optional<SavedPage> Save(const PageToSave& page, const OutputSettings& settings,
                                  const SaveDestination& destination, const KeepPrepared& keep = {});

    // Throws Error naming the format's limit when the page, cropped and stamped as Save
    // would do it, cannot be written in that format. Nothing changes.
    void CheckFormatHolds(const PageToSave& page, const OutputSettings& settings, OutputFormat format) const;
    // The page as Save writes it: cropped to its selection, then with the header line
    // above it when one is set and pending; nullopt when neither changes the picture.
    std::optional<RasterImage> Prepared(const PageToSave& page, const OutputSettings& settings) const;
    // The same, and the page's text placed on the prepared picture (see PlacePageText),
    // with the header line's words, into text; text is left alone when the page has none.
    std::optional<RasterImage> Prepared(const PageToSave& page, const OutputSettings& settings,
                                        PageText* text) const;
    // The page's coverage cut and extended as Prepared made its picture, prepared: the
    // header line is opaque.
    static AlphaPlane PreparedAlpha(const PageToSave& page, const AlphaPlane& alpha,
                                    const RasterImage& prepared);
    // Appends a prepared picture to the open document, continued on further sheets
    // when the settings say so, with the page's text on it when text is given and the
    // settings want it (OutputSettings::PdfText). Throws Error when no document is open.
    SavedPage AddToPdf(const RasterImage& image, const OutputSettings& settings,
                       const PageText* text = nullptr);
    // Writes a prepared picture as one file. A failed write leaves no file behind and
    // an existing file of that name as it was. A PNG keeps the picture's coverage when
    // alpha is given (of the picture's size); other formats have the picture on white.
    // A PNG file names the page it shows (source: its address and title), the time and
    // the program in its text chunks. The result names the file written.
    SavedPage WriteFile(const RasterImage& image, const OutputSettings& settings, OutputFormat format,
                        const std::string& fileName, const AlphaPlane* alpha = nullptr,
                        const PageToSave* source = nullptr, FileNaming naming = FileNaming::ByUser);

    // The list run's state.
    void BeginList();
    void EndList();
    void SetWaiting(bool waiting);
    void RequestStop();

private:
    struct HeaderLine;
    std::optional<SavedPage> SaveTo(const PageToSave& page, const RasterImage& picture, const PageText* text,
                                    const OutputSettings& settings, const SaveDestination& destination);
    std::optional<HeaderLine> PendingHeader(const PageToSave& page, const OutputSettings& settings) const;
    void Change(const std::function<void(SessionState&)>& change);

    const Clock& clock_;
    OpenPdfDocument document_;
    // The writers' parameters: the open document's information and the last settings.
    ImageIoParams params_;
    SessionState state_;
    std::vector<std::pair<int, std::function<void(const SessionState&)>>> observers_;
    int nextObserver_ = 1;
};

}  // namespace quoralt
