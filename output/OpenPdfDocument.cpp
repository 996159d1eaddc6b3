#include "output/OpenPdfDocument.h"

#include <utility>

#include "base/Error.h"
#include "image/ReplacingFile.h"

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
    // The whole file is written under a temporary name and takes the document's name
    // only once complete: a failed write leaves the name as it was since Create.
    ReplacingFile output(fileName_);
    std::unique_ptr<FileOutputStream> target = std::move(document_->Output);
    try {
        document_->Output = std::make_unique<FileOutputStream>(output.TemporaryPath());
        ClosePdfDocument(document_, params);
    } catch (const Error& error) {
        if (document_) {
            document_->Output = std::move(target);
        } else {
            fileName_.clear();
        }
        throw Error(output.InTermsOfTarget(error.what()));
    } catch (...) {
        if (document_) {
            document_->Output = std::move(target);
        } else {
            fileName_.clear();
        }
        throw;
    }
    target->Close();
    fileName_.clear();
    output.Commit();
}

}  // namespace quoralt
