#pragma once

#include "image/ImageIoParams.h"

namespace quoralt {

// The document information the program gives every PDF it creates, the window's and
// quoralt-convert's alike.
inline constexpr const char* kPdfTitle = "Webpage snapshot by Orvessa Quoralt";
inline constexpr const char* kPdfCreator = "Orvessa Quoralt";
inline constexpr const char* kPdfProducer = "Orvessa Quoralt v1.2";

// Sets the program's title, creator and producer, and no author.
inline void SetProgramPdfInformation(ImageIoParams& params) {
    params.PdfTitle = kPdfTitle;
    params.PdfAuthor.clear();
    params.PdfCreator = kPdfCreator;
    params.PdfProducer = kPdfProducer;
}

}  // namespace quoralt
