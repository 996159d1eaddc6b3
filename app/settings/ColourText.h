#pragma once

#include <string>

#include "controls/colorbox/Colours.h"

namespace quoralt {

// The stored form of a colour: its name when it has one ("clRed"),
// otherwise "$" and eight upper-case hexadecimal digits ("$00123456").
std::string ColourToText(Colour colour);

// Reads a stored colour: a name (letter case ignored) or a whole number,
// decimal or hexadecimal after "$". Throws Error for anything else.
Colour TextToColour(const std::string& text);

}  // namespace quoralt
