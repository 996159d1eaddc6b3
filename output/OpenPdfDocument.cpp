#include "output/OpenPdfDocument.h"

#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

#include "base/Error.h"
#include "image/ReplacingFile.h"

namespace quoralt {
namespace {

// The file Create made holds nothing until the document is written; a name the
// user never got a document under must not stay behind as an empty file.
void RemoveEmptyFile(const std::string& fileName) {
    std::error_code error;
    if (std::filesystem::is_regular_file(fileName, error) &&
        std::filesystem::file_size(fileName, error) == 0) {
        std::filesystem::remove(fileName, error);
    }
    if (error) {
        std::cerr << "quoralt: the empty file " << fileName << " stays: " << error.message() << '\n';
    }
}

}  // namespace

OpenPdfDocument::OpenPdfDocument(PdfDocumentSeams seams) : seams_(std::move(seams)) {}

std::size_t OpenPdfDocument::PageCount() const { return document_ ? document_->Pages.size() : 0; }

void OpenPdfDocument::Create(const std::string& fileName) {
    if (document_) {
        throw Error("A PDF file is already open. Close it first", ErrorKind::WrongState);
    }
    if (seams_.WriteAsAdded) {
        auto growing = std::make_unique<ReplacingFile>(fileName);
        document_ = CreatePdfDocument(growing->TemporaryPath(), seams_);
        growing_ = std::move(growing);
    } else {
        document_ = CreatePdfDocument(fileName, seams_);
    }
    fileName_ = fileName;
}

void OpenPdfDocument::AddPage(const RasterImage& image, ImageIoParams& params, const PageText* text) {
    if (!document_) {
        throw Error("No PDF file is open", ErrorKind::WrongState);
    }
    AddPdfPage(*document_, image, params, text);
}

void OpenPdfDocument::CloseAs(const std::string& fileName, const ImageIoParams& params) {
    if (!document_) {
        return;
    }
    if (growing_) {
        CloseGrowing(fileName, params);
        return;
    }
    // Copied: fileName may be fileName_ itself, which is cleared below.
    const std::string targetName = fileName;
    // The whole file is written under a temporary name and takes the document's name
    // only once complete: a failed write leaves the name as it was since Create.
    ReplacingFile output(targetName);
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
        throw output.InTermsOfTarget(error);
    } catch (...) {
        if (document_) {
            document_->Output = std::move(target);
        } else {
            fileName_.clear();
        }
        throw;
    }
    target->Close();
    output.Commit();
    if (targetName != fileName_) {
        RemoveEmptyFile(fileName_);
    }
    fileName_.clear();
}

void OpenPdfDocument::CloseGrowing(const std::string& fileName, const ImageIoParams& params) {
    if (fileName != fileName_) {
        throw Error("A PDF file written as its pages come is closed under its own name",
                    ErrorKind::Unsupported);
    }
    try {
        ClosePdfDocument(document_, params);
        growing_->Commit();
    } catch (const Error& error) {
        throw growing_->InTermsOfTarget(error);
    }
    growing_.reset();
    fileName_.clear();
}

void OpenPdfDocument::Discard() {
    if (!document_) {
        return;
    }
    document_->Output->Close();
    document_.reset();
    if (growing_) {
        growing_.reset();  // its temporary file goes; the name was never taken
    } else {
        RemoveEmptyFile(fileName_);
    }
    fileName_.clear();
}

}  // namespace quoralt
