#pragma once

#include <fontconfig/fontconfig.h>

namespace quoralt {

// Debian's fonts-wine puts real symbol fonts (Marlett, Webdings, Wingdings)
// here, outside fontconfig's search path; the tests add them for themselves.
inline constexpr const char* SymbolFontFolder = "/usr/share/wine/fonts";

// Adds the symbol fonts to this process's fonts; false when the folder is
// missing. Call before Pango is first used.
inline bool AddTestFonts() {
    return FcInit() && FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(SymbolFontFolder));
}

}  // namespace quoralt
