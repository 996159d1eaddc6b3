#include "output/OpenPdfDocument.h"

#include <utility>

#include "base/Error.h"

namespace quoralt {

OpenPdfDocument::OpenPdfDocument(PdfDocumentSeams seams) : seams_(std::move(seams)) {}

std::size_t OpenPdfDocument::PageCount() const { return document_ ? document_->Pages.size() : 0; }

void OpenPdfDocument::Create(const std::string& fileName) {
    if (document_) {
        throw Error("A PDF file is already open. Close it first", ErrorKind::WrongState);
    }
    document_ = CreatePdfDocument(fileName, seams_);
    fileName_ = fileName;
}

void OpenPdfDocument::AddPage(const RasterImage& image, ImageIoParams& params) {
    if (!document_) {
        throw Error("No PDF file is open", ErrorKind::WrongState);
    }
    AddPdfPage(*document_, image, params);
}

void OpenPdfDocument::Close(const ImageIoParams& params) {
    if (!document_) {
        return;
    }
    try {
        ClosePdfDocument(document_, params);
    } catch (...) {
        if (!document_) {
            fileName_.clear();
        }
        throw;
    }
    fileName_.clear();
}

}  // namespace quoralt
