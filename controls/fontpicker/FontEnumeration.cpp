/*
 * Asks fontconfig for the installed faces and reduces them to one report per family. Each face is
 * scored by its distance from the regular upright style, a map keeps the nearest face of each
 * family, and the reports are then read from those faces. The map holds bare pointers into the
 * font set, so the set must live until the last report is built. If fontconfig cannot start or an
 * allocation fails, the result is an empty list.
 */
#include "controls/fontpicker/FontEnumeration.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace quoralt {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

bool BoolOf(FcPattern* pattern, const char* object, bool fallback) {
    FcBool value = FcFalse;
    return FcPatternGetBool(pattern, object, 0, &value) == FcResultMatch ? value != FcFalse : fallback;
}

int IntOf(FcPattern* pattern, const char* object, int fallback) {
    int value = 0;
    return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

bool HasBasicLatin(FcPattern* pattern) {
    FcCharSet* charset = nullptr;
    // The charset belongs to the pattern, so it is not freed here.
    if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) != FcResultMatch || !charset) return false;
    for (FcChar32 letter = 'A'; letter <= 'Z'; ++letter) {
        if (!FcCharSetHasChar(charset, letter) || !FcCharSetHasChar(charset, letter + ('a' - 'A')))
            return false;
    }
    return true;
}

// How far a face is from the regular upright style of normal width.
int DistanceFromRegular(FcPattern* pattern) {
    // A missing property counts as regular and adds nothing. The 1000 for a slant outweighs
    // ordinary weight differences: with weights 80 for regular and 200 for bold, an upright bold
    // face scores 120 and beats a regular italic at 1000.
    return std::abs(IntOf(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR) - FC_WEIGHT_REGULAR) +
           std::abs(IntOf(pattern, FC_WIDTH, FC_WIDTH_NORMAL) - FC_WIDTH_NORMAL) +
           (IntOf(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN ? 1000 : 0);
}

}  // namespace

std::vector<FontReport> EnumerateInstalledFonts() {
    std::vector<FontReport> reports;
    if (!FcInit()) return reports;

    std::unique_ptr<FcPattern, PatternDeleter> all(FcPatternCreate());
    // FcFontList returns just the properties named here, so one read later from a face must be in
    // this list. The nullptr ends the variable arguments.
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(
        FC_FAMILY, FC_SCALABLE, FC_SYMBOL, FC_CHARSET, FC_WEIGHT, FC_WIDTH, FC_SLANT, nullptr));
    if (!all || !objects) return reports;
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, all.get(), objects.get()));
    if (!fonts) return reports;

    // The first family name of a face is the one Pango lists it under.
    struct Chosen {
        FcPattern* Face;
        int Distance;
    };
    std::map<std::string, Chosen> families;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* face = fonts->fonts[i];
        FcChar8* family = nullptr;
        if (FcPatternGetString(face, FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
        std::string name(reinterpret_cast<const char*>(family));
        if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) continue;
        int distance = DistanceFromRegular(face);
        auto [entry, added] = families.try_emplace(name, Chosen{face, distance});
        // The strict comparison keeps the face listed first when two are equally near.
        if (!added && distance < entry->second.Distance) entry->second = Chosen{face, distance};
    }

    reports.reserve(families.size());
    for (const auto& [name, chosen] : families) {
        FontReport report;
        report.FaceName = name;
        report.Scalable = BoolOf(chosen.Face, FC_SCALABLE, false);
        report.Symbol = BoolOf(chosen.Face, FC_SYMBOL, false);
        report.CoversLatin = HasBasicLatin(chosen.Face);
        reports.push_back(std::move(report));
    }
    return reports;
}

}  // namespace quoralt
