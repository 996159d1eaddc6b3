#pragma once

#include <string>

namespace quoralt {

// The family fontconfig puts in the place of a font name, as Pango does when
// it draws text in that font: "DejaVu Sans" for a "Verdana" that is not
// installed, the name itself when it is. Empty when fontconfig has no answer.
std::string MatchedFontFamily(const std::string& name);

}  // namespace quoralt
