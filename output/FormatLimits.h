#pragma once

#include <optional>
#include <string>

#include "output/OutputSettings.h"

namespace quoralt {

// The message for a capture of width x height pixels that a file of the format cannot
// hold, naming the limit, the capture's size and the formats that hold it; nullopt
// when it fits. JPG holds at most 65,500 pixels a side, GIF 65,535,
// WebP 16,383.
std::optional<std::string> FormatLimitMessage(OutputFormat format, int width, int height);

// 67759 as "67,759".
std::string WithThousandsSeparators(long long number);

}  // namespace quoralt
