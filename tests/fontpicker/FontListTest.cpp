/*
 * Checks the list behind the font picker without any window or installed font. Made-up font
 * reports go through Fill, which filters and sorts them into items such as "Arial=TA". Choices
 * then put copies of items into a used section in front of the sorted part, so indexes into the
 * sorted part shift as that section grows. A choice is made by setting an index and committing it,
 * or by writing a name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Error.h"
#include "controls/fontpicker/FontList.h"

namespace quoralt {
namespace {

// The three flags say, in order, whether the face is an outline font, a symbol font, and has Latin
// letters.
FontReport Latin(const std::string& name) { return {name, true, false, true}; }
FontReport Symbol(const std::string& name) { return {name, true, true, false}; }
FontReport Bitmap(const std::string& name) { return {name, false, false, true}; }

struct KindCase {
    FontReport Report;
    std::string Code;
};

// Symbol wins over Latin for outline faces, and a face that is no outline is "R" whatever its
// other flags. An outline face with neither symbols nor Latin letters gets an empty code.
TEST(FontKindCode, MapsEachKindOfFace) {
    const std::vector<KindCase> cases = {
        {{"Latin outline", true, false, true}, "TA"},
        {{"Symbol outline", true, true, false}, "TS"},
        {{"Symbol outline with Latin letters", true, true, true}, "TS"},
        {{"Bitmap Latin", false, false, true}, "R"},
        {{"Bitmap symbol", false, true, false}, "R"},
        {{"Bitmap other script", false, false, false}, "R"},
        {{"Outline without Latin", true, false, false}, ""},
    };
    for (const KindCase& kind : cases) {
        EXPECT_EQ(FontKindCode(kind.Report), kind.Code) << kind.Report.FaceName;
    }
}

TEST(FontItemText, SplitsAtTheFirstEqualsSign) {
    EXPECT_EQ(ItemFaceName("Arial=TA"), "Arial");
    EXPECT_EQ(ItemKindCode("Arial=TA"), "TA");
    EXPECT_EQ(ItemFaceName("A=B=TS"), "A");
    EXPECT_EQ(ItemKindCode("A=B=TS"), "B=TS");
    EXPECT_EQ(ItemFaceName("NoCode"), "NoCode");
    EXPECT_EQ(ItemKindCode("NoCode"), "");
}

// Mixed letter case, one "@" name of each kind and an outline face without a code, deliberately
// unsorted, so each rule of Fill has something to act on.
const std::vector<FontReport>& SampleReports() {
    static const std::vector<FontReport> reports = {
        Latin("beta"),      Latin("Alpha"),   Symbol("Wingdings"), Bitmap("Fixed"),
        Latin("@Vertical"), Latin("Delta"),   Symbol("@Symbolic"), {"Han Only", true, false, false},
        Latin("gamma"),     Bitmap("@Fixed"),
    };
    return reports;
}

struct FillCase {
    const char* Name;
    FontKinds Types;
    std::vector<std::string> Items;
};

class FontListFill : public testing::TestWithParam<FillCase> {};

// "Han Only" is missing even when all kinds are admitted, because its kind code is empty. A fresh
// fill has no used entries and nothing chosen.
TEST_P(FontListFill, AdmitsTheKindsSkipsAtNamesAndSortsIgnoringCase) {
    FontList list;
    list.Fill(SampleReports(), GetParam().Types);
    EXPECT_EQ(list.Items(), GetParam().Items);
    EXPECT_EQ(list.UsedCount(), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FontListFill,
    testing::Values(FillCase{"Default",
                             {FontKind::TrueTypeAnsi, FontKind::TrueTypeSymbol},
                             {"Alpha=TA", "beta=TA", "Delta=TA", "gamma=TA", "Wingdings=TS"}},
                    FillCase{"All",
                             FontKinds::All(),
                             {"Alpha=TA", "beta=TA", "Delta=TA", "Fixed=R", "gamma=TA", "Wingdings=TS"}},
                    FillCase{"RasterOnly", {FontKind::Raster}, {"Fixed=R"}},
                    FillCase{"SymbolOnly", {FontKind::TrueTypeSymbol}, {"Wingdings=TS"}},
                    FillCase{"None", {}, {}}),
    [](const testing::TestParamInfo<FillCase>& param) { return std::string(param.param.Name); });

TEST(FontListFill, RefillingEmptiesTheUsedSection) {
    FontList list;
    list.Fill(SampleReports(), {FontKind::TrueTypeAnsi});
    // "gamma" is the last of the four sorted faces. The first one would not do, since choosing
    // index 0 adds no used entry.
    ASSERT_TRUE(list.SetFontName("gamma"));
    ASSERT_EQ(list.UsedCount(), 1);
    list.Fill(SampleReports(), {FontKind::TrueTypeAnsi});
    EXPECT_EQ(list.UsedCount(), 0);
    // The four sorted faces alone; the copy of "gamma" in front is gone.
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.FontName(), "gamma");  // the name stays until the next choice
}

// A list of ten Latin faces F0..F9 (sorted as named).
class UsedSection : public testing::Test {
protected:
    void SetUp() override {
        std::vector<FontReport> reports;
        for (int i = 0; i < 10; ++i) reports.push_back(Latin("F" + std::to_string(i)));
        list.Fill(reports, {FontKind::TrueTypeAnsi});
    }
    // Chooses the sorted entry of face Fn (behind the used section) and commits it.
    void Choose(int face) {
        // The sorted part starts behind the used entries, so with three of them F1 is at index 3 +
        // 1 = 4.
        list.SetItemIndex(list.UsedCount() + face);
        list.CommitChoice();
    }
    std::vector<std::string> Used() const {
        return {list.Items().begin(), list.Items().begin() + list.UsedCount()};
    }
    FontList list;
};

// The sixth choice pushes out F1, the oldest. The sorted part keeps its ten faces, so the total is
// 10 + 5 = 15, and the index follows the chosen face to the top.
TEST_F(UsedSection, SixChoicesKeepTheLastFiveNewestFirst) {
    ASSERT_EQ(list.MaxUsed(), 5);
    for (int face : {1, 2, 3, 4, 5, 6}) Choose(face);
    EXPECT_EQ(Used(), (std::vector<std::string>{"F6=TA", "F5=TA", "F4=TA", "F3=TA", "F2=TA"}));
    EXPECT_EQ(list.Count(), 15);
    EXPECT_EQ(list.ItemIndex(), 0);
    EXPECT_EQ(list.FontName(), "F6");
}

TEST_F(UsedSection, ARepeatedChoiceMovesToTheTopWithoutACopy) {
    // Leaves the used section as F3, F2, F1.
    for (int face : {1, 2, 3}) Choose(face);
    Choose(1);  // from the sorted part
    EXPECT_EQ(Used(), (std::vector<std::string>{"F1=TA", "F3=TA", "F2=TA"}));
    list.SetItemIndex(2);  // F2 from the used section itself
    list.CommitChoice();
    EXPECT_EQ(Used(), (std::vector<std::string>{"F2=TA", "F1=TA", "F3=TA"}));
    // Ten sorted faces and three used ones: neither repeated choice added an entry.
    EXPECT_EQ(list.Count(), 13);
    EXPECT_EQ(list.FontName(), "F2");
}

// Index 0 is already the top, so committing it sets the name and moves nothing, whether it holds a
// sorted face or the newest used one.
TEST_F(UsedSection, ChoosingIndexZeroAddsNothing) {
    list.SetItemIndex(0);  // the section is empty: index 0 is the first sorted face
    list.CommitChoice();
    EXPECT_EQ(list.UsedCount(), 0);
    EXPECT_EQ(list.FontName(), "F0");
    Choose(4);
    list.SetItemIndex(0);
    list.CommitChoice();
    EXPECT_EQ(Used(), (std::vector<std::string>{"F4=TA"}));
}

// Zero means no limit, not an empty section: nine different choices leave nine entries.
TEST_F(UsedSection, MaxUsedZeroNeverCuts) {
    list.SetMaxUsed(0);
    for (int face = 1; face < 10; ++face) Choose(face);
    EXPECT_EQ(list.UsedCount(), 9);
    EXPECT_EQ(list.Items().front(), "F9=TA");
}

TEST_F(UsedSection, WithoutMoveUsedToTopOnlyTheNameChanges) {
    list.SetMoveUsedToTop(false);
    list.SetListDropped(true);
    Choose(7);
    EXPECT_EQ(list.UsedCount(), 0);
    EXPECT_EQ(list.FontName(), "F7");
    // With no entry added in front, the index stays on the chosen face.
    EXPECT_EQ(list.ItemIndex(), 7);
    // Committing a choice also closes the open list.
    EXPECT_FALSE(list.ListDropped());
}

// With no index set, the commit ends before it touches the name or closes the list.
TEST_F(UsedSection, CommitWithNothingChosenChangesNothing) {
    list.SetListDropped(true);
    list.CommitChoice();
    EXPECT_EQ(list.FontName(), "");
    EXPECT_TRUE(list.ListDropped());
}

TEST_F(UsedSection, ANegativeMaximumIsRefused) {
    EXPECT_THROW(list.SetMaxUsed(-1), Error);
    EXPECT_EQ(list.MaxUsed(), 5);
}

// While the list is closed, a new index counts as a choice of name at once, but adds no used
// entry. While it is open, the move is refused and the name waits for a commit.
TEST_F(UsedSection, AChangeWhileClosedSetsTheNameOnly) {
    list.SetItemIndex(3);
    EXPECT_TRUE(list.ChosenChangedWhileClosed());
    EXPECT_EQ(list.FontName(), "F3");
    EXPECT_EQ(list.UsedCount(), 0);

    list.SetListDropped(true);
    list.SetItemIndex(5);
    EXPECT_FALSE(list.ChosenChangedWhileClosed());
    EXPECT_EQ(list.FontName(), "F3");
}

class WritingFontName : public testing::Test {
protected:
    void SetUp() override {
        // Items are sorted with their code attached. "Arial Black=TA" therefore comes before
        // "Arial=TA", because a space sorts before the equals sign.
        list.Fill({Latin("Arial"), Latin("Arial Black"), Latin("Verdana"), Symbol("Wingdings"),
                   Symbol("Marlett"), Latin("Courier")},
                  {FontKind::TrueTypeAnsi, FontKind::TrueTypeSymbol});
    }
    FontList list;
};

TEST_F(WritingFontName, TakesTheFirstEntryContainingTheText) {
    struct Case {
        std::string Text;
        std::string FontName;
        int UsedCount;
    };
    // Each write commits, so each case starts from the list the previous left.
    const std::vector<Case> cases = {
        {"Arial", "Arial Black", 0},  // sorts before "Arial"; index 0 adds no used entry
        {"Arial=", "Arial", 1},      {"Arial", "Arial", 1},  // now the newest used entry
        {"=TS", "Marlett", 2},                               // the first symbol font
        {"rdana", "Verdana", 3},                             // anywhere in the name
        {"=TA", "Verdana", 3},                               // the used section comes first
    };
    for (const Case& write : cases) {
        EXPECT_TRUE(list.SetFontName(write.Text)) << write.Text;
        EXPECT_EQ(list.FontName(), write.FontName) << write.Text;
        EXPECT_EQ(list.UsedCount(), write.UsedCount) << write.Text;
    }
    // Three used entries, newest first, followed by the six sorted ones, which stay complete
    // although three of them also appear above.
    EXPECT_EQ(list.Items(),
              (std::vector<std::string>{"Verdana=TA", "Marlett=TS", "Arial=TA", "Arial Black=TA", "Arial=TA",
                                        "Courier=TA", "Marlett=TS", "Verdana=TA", "Wingdings=TS"}));
}

// The search minds letter case, so "arial" finds nothing, and there is no raster font for "=R".
// The empty text is refused although every item contains it.
TEST_F(WritingFontName, NoMatchOrEmptyTextChangesNothing) {
    ASSERT_TRUE(list.SetFontName("Verdana"));
    const std::vector<std::string> before = list.Items();
    for (const std::string text : {"", "arial", "Tahoma", "=R"}) {
        EXPECT_FALSE(list.SetFontName(text)) << text;
        EXPECT_EQ(list.FontName(), "Verdana") << text;
        EXPECT_EQ(list.Items(), before) << text;
    }
}

TEST_F(WritingFontName, RestoresWhatTheSettingsStoreKept) {
    struct Case {
        std::string Stored;
        std::string FontName;
    };
    const std::vector<Case> cases = {
        {"Arial=TA", "Arial"},           // exact name before "=", not "Arial Black"
        {"arial black", "Arial Black"},  // letter case ignored for the exact name
        {"Cour", "Courier"},             // no exact name: the first entry containing it
        {"Tahoma=TA", "Courier"},        // unknown: nothing changes
        {"=TS", "Courier"},              // an empty name chooses nothing
    };
    // All cases work on the same list in this order. The last two still expect "Courier" because
    // the third one set it.
    for (const Case& restore : cases) {
        list.RestoreStoredFontName(restore.Stored);
        EXPECT_EQ(list.FontName(), restore.FontName) << restore.Stored;
    }
}

// Admitting no kinds leaves the list empty. An index beyond the end becomes -1, so the commit has
// nothing to choose, and drawing gets an empty code.
TEST(FontListEmpty, NothingCanBeChosen) {
    FontList list;
    list.Fill({Latin("Alpha")}, {});
    EXPECT_FALSE(list.SetFontName("Alpha"));
    list.SetItemIndex(0);
    EXPECT_EQ(list.ItemIndex(), -1);
    list.CommitChoice();
    EXPECT_EQ(list.FontName(), "");
    EXPECT_EQ(list.CodeForDrawing(0), "");
}

TEST(FontListDrawing, CodeComesFromTheFirstItemOfThatName) {
    FontList list;
    list.Fill({Latin("Alpha"), Symbol("Beta")}, FontKinds::All());
    ASSERT_TRUE(list.SetFontName("Beta"));
    // "Beta" now stands at both ends, once as a used entry and once in the sorted part, so index 2
    // shares its name with index 0.
    ASSERT_EQ(list.Items(), (std::vector<std::string>{"Beta=TS", "Alpha=TA", "Beta=TS"}));
    EXPECT_EQ(list.CodeForDrawing(0), "TS");
    EXPECT_EQ(list.CodeForDrawing(1), "TA");
    EXPECT_EQ(list.CodeForDrawing(2), "TS");
}

}  // namespace
}  // namespace quoralt
