/*
 * Checks the text forms in which settings hold numbers and colours. Whole numbers are parsed from
 * decimal or dollar-hex text, with no value for anything else. Colours are written as a name or as
 * eight hex digits and read back from either form, and an unreadable colour throws.
 */
#include <gtest/gtest.h>

#include "app/settings/ColourText.h"
#include "app/settings/WholeNumber.h"
#include "base/Error.h"

namespace quoralt {
namespace {

TEST(WholeNumber, ReadsDecimalAndDollarHex) {
    // Leading spaces are accepted, trailing ones are not. Hex fills the 32-bit pattern, so
    // $FFFFFFFF is -1, while decimal 2147483648 is one too large and gives nothing.
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"12", 12},
        {"014", 14},
        {"-3", -3},
        {"+7", 7},
        {"  8", 8},
        {"$E", 14},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"$", std::nullopt},
        {"$123456789", std::nullopt},
        {"-", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseWholeNumber(text), expected) << '"' << text << '"';
}

TEST(ColourText, WritesNamesOrEightHexDigits) {
    EXPECT_EQ(ColourToText(clRed), "clRed");
    EXPECT_EQ(ColourToText(clMedGray), "clMedGray");
    EXPECT_EQ(ColourToText(0xFF00000Fu), "clBtnFace");
    EXPECT_EQ(ColourToText(0xFF00001Eu), "clMenuBar");
    EXPECT_EQ(ColourToText(clNone), "clNone");
    EXPECT_EQ(ColourToText(clDefault), "clDefault");
    // Red is the lowest byte and blue the third, so the parts appear in reverse order.
    EXPECT_EQ(ColourToText(RgbColour(0x12, 0x34, 0x56)), "$00563412");
    EXPECT_EQ(ColourToText(0xFF000019u), "$FF000019");  // index 25 has no name
}

TEST(ColourText, EveryNameReadsBackAndLetterCaseIsIgnored) {
    size_t names = 0;
    for (auto table : {PlainColours(), SystemAndSpecialColours()}) {
        for (const NamedColour& entry : table) {
            EXPECT_EQ(TextToColour(entry.Name), entry.Value) << entry.Name;
            EXPECT_EQ(ColourToText(entry.Value), entry.Name);
            ++names;
        }
    }
    // The count keeps the loops from passing on empty or shortened tables.
    EXPECT_EQ(names, 20u + 30u + 2u);
    EXPECT_EQ(TextToColour("CLRED"), clRed);
    EXPECT_EQ(TextToColour("$000000FF"), clRed);
    EXPECT_EQ(TextToColour("255"), clRed);
    // As an unsigned 32-bit number, -16777201 is 0xFF00000F, the value of clBtnFace.
    EXPECT_EQ(TextToColour("-16777201"), 0xFF00000Fu);
    EXPECT_EQ(RgbColour(166, 202, 240), clSkyBlue);
    EXPECT_EQ(RgbColour(255, 251, 240), clCream);
    for (const char* bad : {"red", "", "cl Red", "$GG", "#FF0000"})
        EXPECT_THROW(TextToColour(bad), Error) << bad;
}

TEST(ColourText, SystemColoursShowAsThePlainColourOfTheirScheme) {
    EXPECT_EQ(ColourToRgb(clRed), clRed);
    EXPECT_EQ(ColourToRgb(0xFF000005u), clWhite);  // clWindow
    EXPECT_EQ(ColourToRgb(0xFF000008u), clBlack);  // clWindowText
    EXPECT_EQ(ColourToRgb(clNone), clWhite);
    EXPECT_EQ(ColourToRgb(clDefault), clBlack);
}

}  // namespace
}  // namespace quoralt
