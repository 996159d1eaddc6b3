#pragma once

#include <string>
#include <vector>

#include "capture/ElementPicker.h"
#include "image/PixelRect.h"

namespace quoralt {

// The border boxes of every element the selectors match, where a whole-page capture
// of the page as it is now puts them: CSS pixels, not clipped to the page. Elements
// outside the area captured and those without a box are left out; so is any match
// past the first MostMatchesPerSelector of a selector. Uses the picker's chosen
// element. Throws Error when the page does not answer.
inline constexpr int MostMatchesPerSelector = 500;
std::vector<PixelRect> MatchedElementBoxes(WebBrowser& browser, ElementPicker& picker,
                                           const std::vector<std::string>& selectors);

}  // namespace quoralt
