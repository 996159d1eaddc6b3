/*
 * Turns colours into their stored text and back, trying the colour names before the numeric form.
 */
#include "app/settings/ColourText.h"

#include <cstdio>

#include "app/settings/WholeNumber.h"
#include "base/Error.h"

namespace quoralt {

std::string ColourToText(Colour colour) {
    if (auto name = ColourName(colour)) return *name;
    char text[16];
    // Eight digits keep leading zeros: 0xFF becomes "$000000FF", ten bytes with the NUL.
    std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(colour));
    return text;
}

Colour TextToColour(const std::string& text) {
    if (auto named = ColourByName(text)) return *named;
    if (auto number = ParseWholeNumber(text)) return static_cast<Colour>(*number);
    throw Error("'" + text + "' is not a valid colour", ErrorKind::BadData);
}

}  // namespace quoralt
