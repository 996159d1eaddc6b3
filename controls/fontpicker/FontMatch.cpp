/*
 * Asks fontconfig which installed family it would draw a requested name with and returns that
 * family as a plain string.
 */
#include "controls/fontpicker/FontMatch.h"

#include <fontconfig/fontconfig.h>

namespace quoralt {

std::string MatchedFontFamily(const std::string& name) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return {};
    // Added as a family, not parsed: a name may hold "-" or ":".
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Both substitutions must run before the match: the configuration's rules first, then the
    // defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string family;
    FcChar8* text = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &text) == FcResultMatch) {
        // Copied now, because the text belongs to the match.
        family = reinterpret_cast<const char*>(text);
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

}  // namespace quoralt
