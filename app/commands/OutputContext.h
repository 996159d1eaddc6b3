#pragma once

#include "app/commands/LogSink.h"
#include "app/commands/OutputWindow.h"
#include "base/Clock.h"
#include "base/Prompts.h"
#include "output/OutputSettings.h"

namespace quoralt {

// What the output commands work with; every part lives as long as the main window.
struct OutputContext {
    OutputWindow& window;
    OutputSettings& settings;
    Prompts& prompts;
    LogSink& log;
    const Clock& clock;
};

}  // namespace quoralt
