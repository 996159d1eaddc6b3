/*
 * Wires the output parts together: saving, PDF commands and list capture share one context, and
 * the first two also share one PDF document.
 */
#include "output/CaptureOutput.h"

#include <utility>

namespace quoralt {

CaptureOutput::CaptureOutput(OutputWindow& window, OutputSettings& settings, Prompts& prompts, LogSink& log,
                             MessagePump& pump, const Clock& clock, PdfDocumentSeams pdfSeams,
                             ListCaptureLimits limits)
    : context_{window, settings, prompts, log, clock},
      document_(std::move(pdfSeams)),
      save_(context_, document_),
      pdfCommands_(context_, document_),
      list_(context_, save_, pump, limits) {}

// The list is abandoned before the PDF commands finish. An exception escaping either call would
// end the program, as the function is noexcept.
void CaptureOutput::FinishAtExit() noexcept {
    list_.Abandon();
    pdfCommands_.FinishAtExit();
}

}  // namespace quoralt
