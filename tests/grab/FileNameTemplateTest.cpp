#include <gtest/gtest.h>

#include "base/Error.h"
#include "cli/grab/FileNameTemplate.h"

namespace quoralt {
namespace {

struct AddressCase {
    const char* Address;
    const char* Host;
    const char* Path;
};

TEST(FileNameTemplate, AddressFieldsTakeHostAndPathOnly) {
    const AddressCase cases[] = {
        {"https://Example.ORG/a/b.html?q=1#top", "example.org", "a/b.html"},
        {"http://127.0.0.1:8080/", "127.0.0.1:8080", ""},
        {"http://example.org", "example.org", ""},
        {"http://user:secret@example.org/x", "example.org", "x"},  // no password in a file name
        {"http://example.org?q=/etc", "example.org", ""},
        {"file:///home/me/page.html", "", "home/me/page.html"},
        {"example.org/page", "", ""},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.Address);
        const FileNameValues values = AddressFields(c.Address);
        EXPECT_EQ(values.Host, c.Host);
        EXPECT_EQ(values.Path, c.Path);
    }
}

struct ExpandCase {
    const char* Template;
    const char* Name;
};

TEST(FileNameTemplate, FieldsAreFilledAndMadeSafe) {
    FileNameValues values = AddressFields("https://example.org:8443/docs/intro?x");
    values.Number = 7;
    values.Title = "A/B: \"quotes\" <and> more?";
    values.Date = "2026-12-16";
    values.Time = "10-54-28";
    values.Viewport = "390x844";
    const ExpandCase cases[] = {
        {"[n]-[host]-[path]", "7-example.org_8443-docs_intro"},
        {"[N]_[HOST]", "7_example.org_8443"},  // letter case ignored, as in --header
        {"[title]", "A_B_ _quotes_ _and_ more_"},
        {"[date] [time]", "2026-12-16 10-54-28"},
        {"shot[n]", "shot7"},
        {"[n]@[Viewport]", "7@390x844"},
        // Brackets that hold no word are text; the template's own text is made safe too.
        {"[] [1] [n", "[] [1] [n"},
        {"../[host]", "_._example.org_8443"},
        {"/etc/[n]", "_etc_7"},
        {"..", "_."},
        {".hidden", "_hidden"},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(c.Template);
        EXPECT_EQ(FileNameTemplate(c.Template).Expand(values), c.Name);
    }
}

TEST(FileNameTemplate, AnEmptyExpansionIsStillAName) {
    EXPECT_EQ(FileNameTemplate("[path]").Expand(AddressFields("http://example.org/")), "_");
    EXPECT_EQ(FileNameTemplate("[title]").Expand({}), "_");
}

TEST(FileNameTemplate, UnknownFieldsAndEmptyTemplatesAreRefused) {
    for (const char* bad : {"", "[hots]", "[n]-[Titel]", "[url]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(FileNameTemplate{bad}, Error);
    }
    try {
        FileNameTemplate("a[hots]b");
        FAIL();
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("[hots]"), std::string::npos) << error.what();
    }
}

TEST(FileNameTemplate, OnlyHostPathAndNumberAreKnownBeforeLoading) {
    EXPECT_TRUE(FileNameTemplate("[host]/[path] [n].x").KnownBeforeLoading());
    EXPECT_TRUE(FileNameTemplate("plain").KnownBeforeLoading());
    for (const char* late : {"[title]", "[n][date]", "[time]-[host]"}) {
        SCOPED_TRACE(late);
        EXPECT_FALSE(FileNameTemplate(late).KnownBeforeLoading());
    }
}

struct SafeCase {
    std::string Name;
    std::string Safe;
};

TEST(FileNameTemplate, SafeFileNameKeepsOneEntryOfTheFolder) {
    const SafeCase cases[] = {
        {"Zürich – 東京 ✓", "Zürich – 東京 ✓"},  // UTF-8 stays
        {std::string("a\0b", 3), "a_b"},
        {"tab\there\nline\x7f", "tab_here_line_"},
        {"c1\xc2\x85mark", "c1_mark"},  // U+0085, a C1 line break
        {"bad\xff\xfe", "bad__"},
        {"\xe6\x9d", "__"},       // a character cut short
        {"\xc0\xaf", "__"},       // an overlong "/"
        {"\xed\xa0\x80", "___"},  // a surrogate
        {"a\\b|c*d", "a_b_c_d"},
        {".", "_"},
        {"", "_"},
    };
    for (const SafeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SafeFileName(c.Name), c.Safe);
    }
}

TEST(FileNameTemplate, LongNamesAreCutBetweenCharacters) {
    EXPECT_EQ(SafeFileName(std::string(300, 'a')), std::string(LongestFileNameStem, 'a'));
    // "é" is two bytes: 199 bytes of "a" leave room for one byte only, so it goes whole.
    const std::string cut = SafeFileName(std::string(LongestFileNameStem - 1, 'a') + "é");
    EXPECT_EQ(cut, std::string(LongestFileNameStem - 1, 'a'));
}

TEST(FileNameTemplate, DateAndTimeSortAsTheyHappened) {
    const LocalDateTime time{2009, 7, 1, 4, 5, 9};
    EXPECT_EQ(DateField(time), "2009-07-01");
    EXPECT_EQ(TimeField(time), "04-05-09");
}

}  // namespace
}  // namespace quoralt
