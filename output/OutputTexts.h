#pragma once

namespace quoralt {

// The program's own texts of the output commands.
inline constexpr const char* kPdfTitle = "Webpage snapshot by Orvessa Quoralt";
inline constexpr const char* kPdfCreator = "Orvessa Quoralt";
inline constexpr const char* kPdfProducer = "Orvessa Quoralt v1.2";
inline constexpr const char* kNoPdfOpenNotice = "No PDF file is open. Create a new PDF file first.";
inline constexpr const char* kClosePdfQuestion =
    "Do you really want to close the PDF file? \r\n"
    "You will not be able to add more pages to this file,\r\n"
    "but you can still create a new one.";
inline constexpr const char* kListNeedsPdfNotice = "You can grab webpages from a list only to PDF files!";
inline constexpr const char* kStopCaption = "Stop!";
inline constexpr const char* kGrabFromListCaption = "Grab from list";

}  // namespace quoralt
