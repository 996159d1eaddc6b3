/*
 * Hands one shared context and session to the save, PDF and list parts; the list part also gets
 * the save part, which is therefore built before it.
 */
#include "app/commands/CaptureOutput.h"

namespace quoralt {

CaptureOutput::CaptureOutput(CaptureSession& session, OutputWindow& window, OutputSettings& settings,
                             Prompts& prompts, LogSink& log, MessagePump& pump, const Clock& clock,
                             ListCaptureLimits limits)
    : session_(session),
      context_{window, settings, prompts, log, clock},
      save_(context_, session_),
      pdfCommands_(context_, session_),
      list_(context_, session_, save_, pump, limits) {}

}  // namespace quoralt
