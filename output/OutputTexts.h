/*
 * Holds the wording of the output commands' notices, questions, captions and log lines, so that
 * code showing the same text shares one constant.
 */
#pragma once

#include <cstddef>
#include <string>

namespace quoralt {

// The program's own texts of the output commands.
inline constexpr const char* kNoPdfOpenNotice = "No PDF file is open. Create a new PDF file first.";
inline constexpr const char* kClosePdfQuestion =
    "Do you really want to close the PDF file? \r\n"
    "You will not be able to add more pages to this file,\r\n"
    "but you can still create a new one.";
inline constexpr const char* kListNeedsPdfNotice = "You can grab webpages from a list only to PDF files!";
inline constexpr const char* kSavePdfElsewhereQuestion =
    "Do you want to save the PDF file under another name?";
// This and the next caption belong to one command: ListCapture swaps them when a list starts and
// ends.
inline constexpr const char* kStopCaption = "Stop!";
inline constexpr const char* kGrabFromListCaption = "Grab from list";
inline constexpr const char* kListStoppedLine = "Grab from list stopped";
inline constexpr const char* kNoPdfPageNotice = "No page was added, so no PDF file was written";

// Asked before an unwritten PDF document is given up at exit.
inline std::string PdfPagesLostQuestion(std::size_t pages) {
    // Only exactly 1 takes the singular: "Its 1 page will be lost.", but "Its 0 pages will be
    // lost."
    return "Exit without the PDF file? Its " + std::to_string(pages) + (pages == 1 ? " page" : " pages") +
           " will be lost.";
}

}  // namespace quoralt
