/*
 * Checks the UTF-8 helpers and the JSON string writer against tables of bytes and expected
 * results. Valid characters are decoded and encoded again, so the two directions also check each
 * other.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/JsonString.h"
#include "base/Utf8.h"

namespace quoralt {
namespace {

struct Utf8Case {
    const char* Name;
    std::string Bytes;
    std::size_t Length;  // of the character at the start; 0: not one
    char32_t CodePoint;
};

TEST(Utf8, TellsACharacterFromBytesThatAreNone) {
    // The refused sequences sit at the edges of the encoding: C0 AF and E0 80 AF would both decode
    // to U+002F, ED A0 80 to U+D800, and F4 90 80 80 to U+110000, one past the last character.
    const Utf8Case cases[] = {
        {"ascii", "A", 1, U'A'},
        {"two bytes", "\xC3\xA9", 2, U'\u00E9'},
        {"three bytes", "\xE2\x82\xAC", 3, U'\u20AC'},
        {"four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"the last character", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
        {"a stray continuation byte", "\x80", 0, 0},
        {"cut short", "\xE2\x82", 0, 0},
        {"overlong slash", "\xC0\xAF", 0, 0},
        {"overlong in three", "\xE0\x80\xAF", 0, 0},
        {"a surrogate", "\xED\xA0\x80", 0, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"a lead byte that is none", "\xFF", 0, 0},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.Name);
        char32_t codePoint = 0;
        EXPECT_EQ(Utf8SequenceLength(c.Bytes, 0, &codePoint), c.Length);
        if (c.Length > 0) {
            EXPECT_EQ(codePoint, c.CodePoint);
            std::string encoded;
            AppendUtf8(encoded, codePoint);
            EXPECT_EQ(encoded, c.Bytes);
        }
        // Holds because each entry is a single character or no character at all; an entry with
        // valid bytes followed by bad ones would break it.
        EXPECT_EQ(IsValidUtf8(c.Bytes), c.Length > 0);
    }
}

TEST(JsonString, EscapesWhatJsonMustAndReplacesWhatIsNotUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"tab\tline\nend\x7F", "\"tab\\u0009line\\u000aend\\u007f\""},
        {"caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
        {"bad \xFF byte \xE2\x82", "\"bad \\ufffd byte \\ufffd\\ufffd\""},
        {"", "\"\""},
    };
    for (const auto& [text, json] : cases) {
        EXPECT_EQ(JsonString(text), json) << text;
    }
}

}  // namespace
}  // namespace quoralt
