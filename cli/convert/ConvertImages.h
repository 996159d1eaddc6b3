#pragma once

#include "cli/convert/ConvertOptions.h"

namespace quoralt {

// Reads the inputs and writes the output the options describe. The output
// file appears only when everything succeeded. Throws Error with the reason.
void ConvertImages(const ConvertOptions& options);

}  // namespace quoralt
