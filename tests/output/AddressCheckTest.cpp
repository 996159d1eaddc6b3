// Lines of a list that are no address, and how a log shows any address.
#include <gtest/gtest.h>

#include "output/AddressList.h"

namespace quoralt {
namespace {

struct CheckCase {
    // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores,
    // and no name may occur twice in the suite.
    const char* Name;
    std::string Line;
    // The start of the reason; empty: the line is loaded.
    std::string Reason;
};

class AddressCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(AddressCheck, Classify) {
    const std::optional<std::string> reason = ReasonNotAnAddress(GetParam().Line);
    if (GetParam().Reason.empty()) {
        EXPECT_FALSE(reason) << *reason;
    } else {
        // Ends the test here if no reason was given, as the next line dereferences it.
        ASSERT_TRUE(reason);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test and the reason may go on after the expected text.
        EXPECT_EQ(reason->rfind(GetParam().Reason, 0), 0u) << *reason;
    }
}

const std::string NotUtf8 = "Not an address: the line is not UTF-8 text";
const std::string Control = "Not an address: the line holds control characters";
const std::string Script = "Not a web address: script addresses (javascript:) are not loaded";

// RandomBytes holds both bad UTF-8 and the control byte 0x01 and expects the UTF-8 reason, so that
// one takes precedence. C1Control is well-formed UTF-8 for U+0085 and therefore counts as a
// control character. Nul passes its length, 9 + 1 + 1 = 11, because a plain literal would end at
// the zero byte. The script rule ignores case and leading spaces but looks only at the start, so
// ScriptInPath is loaded.
INSTANTIATE_TEST_SUITE_P(
    Lines, AddressCheck,
    ::testing::Values(
        CheckCase{"Web", "http://127.0.0.1:8080/a?b=c#d", ""}, CheckCase{"WithoutScheme", "example.org", ""},
        CheckCase{"Colons", "::::", ""},  // loaded: the browser's answer decides
        CheckCase{"SchemeOnly", "http://", ""}, CheckCase{"Empty", "", ""}, CheckCase{"Blank", "   ", ""},
        CheckCase{"LeadingSpaces", "  http://a/", ""},
        CheckCase{"Unicode",
                  "http://b\xc3\xbc"
                  "cher.example/\xe2\x82\xac",
                  ""},
        CheckCase{"FourByteCharacter", "http://a/\xf0\x9f\x98\x80", ""},
        CheckCase{"RandomBytes", "\xff\xfe\x80\x01zz", NotUtf8},
        CheckCase{"CutSequence", "http://a/\xc3", NotUtf8},
        CheckCase{"Overlong", "http://a/\xc0\xaf", NotUtf8},
        CheckCase{"Surrogate", "http://a/\xed\xa0\x80", NotUtf8},
        CheckCase{"BeyondUnicode", "http://a/\xf4\x90\x80\x80", NotUtf8},
        CheckCase{"Tab", "http://a/\tb", Control}, CheckCase{"Nul", std::string("http://a/\0b", 11), Control},
        CheckCase{"Escape", "http://a/\x1b[31m", Control}, CheckCase{"Delete", "http://a/\x7f", Control},
        CheckCase{"C1Control", "http://a/\xc2\x85", Control},
        CheckCase{"Script", "javascript:alert(1)", Script},
        CheckCase{"ScriptAnyCase", "  JavaScript:void(0)", Script},
        CheckCase{"ScriptOnly", "javascript:", Script},
        CheckCase{"ScriptInPath", "http://a/javascript:x", ""}),
    [](const ::testing::TestParamInfo<CheckCase>& tested) { return tested.param.Name; });

TEST(AddressForLog, ShortAddressesAreShownAsTheyAre) {
    EXPECT_EQ(AddressForLog("http://a/b?c=d"), "http://a/b?c=d");
    // The literal is split after \xbc because a hex escape swallows the hex digits that follow,
    // and the c of "cher" is one.
    EXPECT_EQ(AddressForLog("http://b\xc3\xbc"
                            "cher/"),
              "http://b\xc3\xbc"
              "cher/");
    EXPECT_EQ(AddressForLog(""), "");
}

TEST(AddressForLog, LongAddressesAreCutByCharactersWithAnEllipsis) {
    const std::string exact(MaxLoggedCharacters, 'a');
    EXPECT_EQ(AddressForLog(exact), exact);
    // One character over the limit is enough for a cut. The ellipsis is added on top of the limit
    // and takes three bytes in UTF-8, hence the + 3 in the size check below.
    EXPECT_EQ(AddressForLog(exact + "b"), exact + "\xe2\x80\xa6");
    // 200 KB: the log line stays short.
    EXPECT_EQ(AddressForLog(std::string(200 * 1024, 'x')).size(), MaxLoggedCharacters + 3);
    // A character of several bytes is never cut in half.
    std::string wide;
    // Each character here takes three bytes, so a limit counted in characters keeps 3 *
    // MaxLoggedCharacters bytes.
    for (std::size_t i = 0; i < MaxLoggedCharacters + 5; ++i) {
        wide += "\xe2\x82\xac";
    }
    const std::string shown = AddressForLog(wide);
    EXPECT_EQ(shown, wide.substr(0, 3 * MaxLoggedCharacters) + "\xe2\x80\xa6");
}

TEST(AddressForLog, ControlsAndBadBytesCannotGarbleTheLine) {
    // Line feed and carriage return become spaces, while other controls are written as escapes
    // with two hex digits: ESC as \x1B, tab as \x09. A byte that is not UTF-8 turns into U+FFFD,
    // the bytes EF BF BD. U+0085 comes in as two bytes but is shown as the single escape \x85.
    EXPECT_EQ(AddressForLog("a\nb\rc\x1b[2Jd\te"), "a b c\\x1B[2Jd\\x09e");
    EXPECT_EQ(AddressForLog("a\xff"
                            "b"),
              "a\xef\xbf\xbd"
              "b");
    EXPECT_EQ(AddressForLog("\xc2\x85"), "\\x85");
}

}  // namespace
}  // namespace quoralt
