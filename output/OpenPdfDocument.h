#pragma once

#include <memory>
#include <string>

#include "image/ImageIoParams.h"
#include "image/PageText.h"
#include "image/RasterImage.h"
#include "image/ReplacingFile.h"
#include "writers/pdf/PdfDocumentWriter.h"

namespace quoralt {

// The one PDF document the program may have open, with its output file: created empty
// when the document opens, written whole when it closes. With the seam WriteAsAdded it
// grows page by page in a temporary file, which takes the document's name at close.
class OpenPdfDocument {
public:
    explicit OpenPdfDocument(PdfDocumentSeams seams = {});

    bool IsOpen() const { return document_ != nullptr; }
    // The name the document was opened with; empty while none is open.
    const std::string& FileName() const { return fileName_; }
    std::size_t PageCount() const;

    // Creates the file and opens an empty document on it. Throws Error when the file
    // cannot be created, and when a document is already open (it would be lost).
    void Create(const std::string& fileName);
    // Appends the image as the last page, with the page's text over it when given.
    // Throws Error when no document is open.
    void AddPage(const RasterImage& image, ImageIoParams& params, const PageText* text = nullptr);
    // Writes the whole file under a temporary name in its folder, then gives it the
    // document's name; does nothing when no document is open. When the write fails it
    // throws Error, no partial file is left, and IsOpen() tells whether the document
    // is still there to be closed again.
    void Close(const ImageIoParams& params) { CloseAs(fileName_, params); }
    // The same under another name; the empty file the document was opened on is then
    // removed. For a document whose own folder cannot take it.
    void CloseAs(const std::string& fileName, const ImageIoParams& params);
    // Drops the document and its pages and removes the empty file it was opened on.
    void Discard();

private:
    void CloseGrowing(const std::string& fileName, const ImageIoParams& params);

    PdfDocumentSeams seams_;
    // With WriteAsAdded the document grows in this temporary file, which takes the
    // document's name only once complete.
    std::unique_ptr<ReplacingFile> growing_;
    std::unique_ptr<PdfDocument> document_;
    std::string fileName_;
};

}  // namespace quoralt
