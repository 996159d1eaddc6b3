#pragma once

#include "controls/prompts/Prompts.h"
#include "output/Clock.h"
#include "output/LogSink.h"
#include "output/OutputSettings.h"
#include "output/OutputWindow.h"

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
