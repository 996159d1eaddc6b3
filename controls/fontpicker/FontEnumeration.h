#pragma once

#include <vector>

#include "controls/fontpicker/FontList.h"

namespace quoralt {

// One report per font family that fontconfig lists, describing the face
// closest to the regular style of the family.
std::vector<FontReport> EnumerateInstalledFonts();

}  // namespace quoralt
