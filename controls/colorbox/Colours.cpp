/*
 * Maps colour values to names and back, and turns a colour into plain RGB. The top byte of a value
 * tells its kind: 0x00 for a plain 0x00BBGGRR colour, 0xFF for a system colour whose low byte is
 * an index. Two constant tables serve the name lookups in both directions, plain colours first,
 * and a third gives the RGB value for each system index. The tables are compile-time constants, so
 * the functions need no set-up and no order of calls.
 */
#include "controls/colorbox/Colours.h"

#include <array>
#include <cctype>

namespace quoralt {
namespace {

// The index sits in the low byte, where ColourToRgb reads it back: index 15 gives 0xFF00000F. The
// 0xFF top byte keeps SystemColour(0) distinct from clBlack, so each has its own name.
constexpr Colour SystemColour(uint32_t index) { return 0xFF000000u | index; }

// PlainColours() exposes this row order to its callers. The array size must match the number of
// rows: a larger size would leave entries with a null Name, which EqualIgnoringCase would
// dereference.
constexpr std::array<NamedColour, 20> kPlain{{
    {"clBlack", clBlack, "Black"},
    {"clMaroon", clMaroon, "Maroon"},
    {"clGreen", clGreen, "Green"},
    {"clOlive", clOlive, "Olive"},
    {"clNavy", clNavy, "Navy"},
    {"clPurple", clPurple, "Purple"},
    {"clTeal", clTeal, "Teal"},
    {"clGray", clGray, "Gray"},
    {"clSilver", clSilver, "Silver"},
    {"clRed", clRed, "Red"},
    {"clLime", clLime, "Lime"},
    {"clYellow", clYellow, "Yellow"},
    {"clBlue", clBlue, "Blue"},
    {"clFuchsia", clFuchsia, "Fuchsia"},
    {"clAqua", clAqua, "Aqua"},
    {"clWhite", clWhite, "White"},
    {"clMoneyGreen", clMoneyGreen, "Money Green"},
    {"clSkyBlue", clSkyBlue, "Sky Blue"},
    {"clCream", clCream, "Cream"},
    {"clMedGray", clMedGray, "Medium Gray"},
}};

// Index 25 has no row here, though kSystemRgb holds a colour for it. So ColourName(0xFF000019)
// gives nullopt while ColourToRgb still resolves that value.
constexpr std::array<NamedColour, 32> kSystemAndSpecial{{
    {"clScrollBar", SystemColour(0), "Scroll Bar"},
    {"clBackground", SystemColour(1), "Background"},
    {"clActiveCaption", SystemColour(2), "Active Caption"},
    {"clInactiveCaption", SystemColour(3), "Inactive Caption"},
    {"clMenu", SystemColour(4), "Menu"},
    {"clWindow", SystemColour(5), "Window"},
    {"clWindowFrame", SystemColour(6), "Window Frame"},
    {"clMenuText", SystemColour(7), "Menu Text"},
    {"clWindowText", SystemColour(8), "Window Text"},
    {"clCaptionText", SystemColour(9), "Caption Text"},
    {"clActiveBorder", SystemColour(10), "Active Border"},
    {"clInactiveBorder", SystemColour(11), "Inactive Border"},
    {"clAppWorkSpace", SystemColour(12), "Application Workspace"},
    {"clHighlight", SystemColour(13), "Highlight"},
    {"clHighlightText", SystemColour(14), "Highlight Text"},
    {"clBtnFace", SystemColour(15), "Button Face"},
    {"clBtnShadow", SystemColour(16), "Button Shadow"},
    {"clGrayText", SystemColour(17), "Gray Text"},
    {"clBtnText", SystemColour(18), "Button Text"},
    {"clInactiveCaptionText", SystemColour(19), "Inactive Caption Text"},
    {"clBtnHighlight", SystemColour(20), "Button Highlight"},
    {"cl3DDkShadow", SystemColour(21), "3D Dark Shadow"},
    {"cl3DLight", SystemColour(22), "3D Light"},
    {"clInfoText", SystemColour(23), "Info Text"},
    {"clInfoBk", SystemColour(24), "Info Background"},
    {"clHotLight", SystemColour(26), "Hot Light"},
    {"clGradientActiveCaption", SystemColour(27), "Gradient Active Caption"},
    {"clGradientInactiveCaption", SystemColour(28), "Gradient Inactive Caption"},
    {"clMenuHighlight", SystemColour(29), "Menu Highlight"},
    {"clMenuBar", SystemColour(30), "Menu Bar"},
    {"clNone", clNone, "None"},
    {"clDefault", clDefault, "Default"},
}};

// The classic desktop scheme, by system-colour index, as 0x00BBGGRR.
constexpr std::array<Colour, 31> kSystemRgb{{
    RgbColour(200, 200, 200), RgbColour(0, 0, 0),       RgbColour(153, 180, 209), RgbColour(191, 205, 219),
    RgbColour(240, 240, 240), RgbColour(255, 255, 255), RgbColour(100, 100, 100), RgbColour(0, 0, 0),
    RgbColour(0, 0, 0),       RgbColour(0, 0, 0),       RgbColour(180, 180, 180), RgbColour(244, 247, 252),
    RgbColour(171, 171, 171), RgbColour(0, 120, 215),   RgbColour(255, 255, 255), RgbColour(240, 240, 240),
    RgbColour(160, 160, 160), RgbColour(109, 109, 109), RgbColour(0, 0, 0),       RgbColour(0, 0, 0),
    RgbColour(255, 255, 255), RgbColour(105, 105, 105), RgbColour(227, 227, 227), RgbColour(0, 0, 0),
    RgbColour(255, 255, 225), RgbColour(181, 213, 255), RgbColour(0, 102, 204),   RgbColour(185, 209, 234),
    RgbColour(215, 228, 242), RgbColour(51, 153, 255),  RgbColour(240, 240, 240),
}};

bool EqualIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        // std::tolower is undefined for most negative arguments, and a plain char may be negative
        // for bytes above 127, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    // The loop stops at the end of the shorter text, so both must have ended here. "clBtn" against
    // "clBtnFace" stops at i = 5 with 'F' left over, which gives false.
    return i == a.size() && b[i] == '\0';
}

}  // namespace

std::span<const NamedColour> PlainColours() { return kPlain; }
std::span<const NamedColour> SystemAndSpecialColours() { return kSystemAndSpecial; }

std::optional<std::string> ColourName(Colour colour) {
    for (const NamedColour& entry : kPlain) {
        if (entry.Value == colour) return std::string(entry.Name);
    }
    for (const NamedColour& entry : kSystemAndSpecial) {
        if (entry.Value == colour) return std::string(entry.Name);
    }
    return std::nullopt;
}

std::optional<Colour> ColourByName(const std::string& name) {
    for (const NamedColour& entry : kPlain) {
        if (EqualIgnoringCase(name, entry.Name)) return entry.Value;
    }
    for (const NamedColour& entry : kSystemAndSpecial) {
        if (EqualIgnoringCase(name, entry.Name)) return entry.Value;
    }
    return std::nullopt;
}

Colour ColourToRgb(Colour colour) {
    if ((colour & 0xFF000000u) == 0xFF000000u) {
        const uint32_t index = colour & 0xFFu;
        // The table covers indexes 0 to 30; index 31 and above give black instead of reading past
        // its end. clBtnFace, 0xFF00000F, takes entry 15 and gives 0xF0F0F0.
        return index < kSystemRgb.size() ? kSystemRgb[index] : clBlack;
    }
    // The special values lack the 0xFF top byte and so end here: clNone, 0x1FFFFFFF, becomes white
    // and clDefault, 0x20000000, becomes black.
    return colour & 0x00FFFFFFu;
}

}  // namespace quoralt
