/*
 * Checks the font enumeration against fonts really installed on the machine. The fixture first
 * adds the test fonts, then the test enumerates once, looks for duplicate names and compares the
 * kind code of some known families.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "controls/fontpicker/FontEnumeration.h"
#include "tests/fontpicker/TestFonts.h"

namespace quoralt {
namespace {

class FontEnumeration : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so missing fonts give this
        // one message.
        ASSERT_TRUE(AddTestFonts()) << SymbolFontFolder << " is missing: install fonts-wine";
    }

    // The result points into the vector passed in, so it is valid only while that vector lives
    // unchanged. It is null when no face has exactly this name.
    static const FontReport* Find(const std::vector<FontReport>& reports, const std::string& name) {
        auto found = std::find_if(reports.begin(), reports.end(),
                                  [&](const FontReport& report) { return report.FaceName == name; });
        return found == reports.end() ? nullptr : &*found;
    }
};

TEST_F(FontEnumeration, ReportsEachFamilyOnceWithItsKind) {
    const std::vector<FontReport> reports = EnumerateInstalledFonts();
    std::set<std::string> names;
    for (const FontReport& report : reports) {
        // The second part of the insert result is false when the name was already in the set.
        EXPECT_TRUE(names.insert(report.FaceName).second) << "listed twice: " << report.FaceName;
    }
    struct Expected {
        std::string Name;
        std::string Code;
    };
    for (const Expected& expected : std::vector<Expected>{{"DejaVu Sans", "TA"},
                                                          {"DejaVu Serif", "TA"},
                                                          {"Wingdings", "TS"},
                                                          {"Marlett", "TS"},
                                                          {"Webdings", "TS"}}) {
        const FontReport* report = Find(reports, expected.Name);
        // Has to be fatal, because the report is dereferenced next.
        ASSERT_NE(report, nullptr) << expected.Name << " is not installed (fonts-dejavu-core, fonts-wine)";
        EXPECT_EQ(FontKindCode(*report), expected.Code) << expected.Name;
    }
}

}  // namespace
}  // namespace quoralt
