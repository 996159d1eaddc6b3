/*
 * Covers both directions of the JSON that carries a page's text: ParsePageTextJson reads it into a
 * PageText and PageTextToJson writes one out. The first tests hand the reader JSON written by hand
 * and tell three outcomes apart: entries that are kept, entries dropped without an error, and
 * input refused as a whole with an Error. The last tests chain writer and reader, so a mismatch
 * there can come from either side. Each test builds its own input and shares no state with the
 * others.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Error.h"
#include "image/PageTextJson.h"

namespace quoralt {
namespace {

TEST(PageTextJson, ReadsWordsLinksHeadingsAndTitle) {
    const PageText text = ParsePageTextJson(R"({
        "title": "Caf\u00e9 \ud83d\ude00",
        "words": [["Hello", 8, 10.5, 40, 18, false], ["\u0645\u0631\u062d\u0628\u0627", 60, 10.5, 30, 18, true]],
        "links": [{"uri": "https://example.org/a", "row": null, "boxes": [[8, 10, 40, 18], [0, 30, 12, 18]]},
                  {"uri": "http://127.0.0.1/#part", "row": 900.25, "boxes": [[1, 2, 3, 4]]}],
        "headings": [[1, "Top", 0], [3, "Deep", 420.5]],
        "later": {"kept": [1, 2, {"for": "a newer script"}]}
    })");
    // The emoji comes as the pair d83d de00 and must leave as one four-byte character, not as two
    // halves of three bytes each.
    EXPECT_EQ(text.Title, "Caf\xC3\xA9 \xF0\x9F\x98\x80");
    ASSERT_EQ(text.Words.size(), 2u);
    EXPECT_EQ(text.Words[0].Text, "Hello");
    EXPECT_EQ(text.Words[0].Box, (TextBox{8, 10.5, 40, 18}));
    EXPECT_FALSE(text.Words[0].RightToLeft);
    EXPECT_EQ(text.Words[1].Text, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7");
    EXPECT_TRUE(text.Words[1].RightToLeft);
    ASSERT_EQ(text.Links.size(), 2u);
    EXPECT_EQ(text.Links[0].Uri, "https://example.org/a");
    EXPECT_FALSE(text.Links[0].TargetRow.has_value());
    EXPECT_EQ(text.Links[0].Boxes.size(), 2u);
    // A place on the same page goes there, not to the address.
    EXPECT_EQ(text.Links[1].Uri, "");
    // Fractions such as 900.25, 420.5 and 10.5 are exact in binary, so plain equality is enough.
    EXPECT_EQ(text.Links[1].TargetRow, 900.25);
    ASSERT_EQ(text.Headings.size(), 2u);
    EXPECT_EQ(text.Headings[1].Level, 3);
    EXPECT_EQ(text.Headings[1].Text, "Deep");
    EXPECT_EQ(text.Headings[1].Row, 420.5);
}

// What the page gives that is no word, link or heading is left out; the rest stays.
TEST(PageTextJson, LeavesOutWhatCannotBePlaced) {
    // Each entry but the kept ones breaks one rule: a null where a number belongs, a negative
    // size, an empty text, a position as far out as 1e12. The kept word has 0 where "negative" has
    // -1, so zero is still accepted there.
    const PageText text = ParsePageTextJson(R"({"words": [
            ["nan", null, 0, 5, 5, false], ["negative", 0, 0, -1, 5, false], ["", 0, 0, 5, 5, false],
            ["far", 1e12, 0, 5, 5, false], ["kept", 0, 0, 0, 5, false]],
        "links": [{"uri": "https://a/", "boxes": []}, {"uri": "", "row": null, "boxes": [[0, 0, 1, 1]]},
                  {"uri": "https://b/", "boxes": [[0, null, 1, 1], [2, 2, 3, 3]]}],
        "headings": [[4, "h4", 0], [2.5, "half", 0], [0, "none", 0], [2, "no row", null], [2, "kept", 7]]})");
    ASSERT_EQ(text.Words.size(), 1u);
    EXPECT_EQ(text.Words[0].Text, "kept");
    ASSERT_EQ(text.Links.size(), 1u);
    EXPECT_EQ(text.Links[0].Uri, "https://b/");
    // The box with a null is dropped alone and the link lives on with its other box. A link with
    // no boxes, or with neither address nor row, goes entirely.
    EXPECT_EQ(text.Links[0].Boxes, (std::vector<TextBox>{{2, 2, 3, 3}}));
    ASSERT_EQ(text.Headings.size(), 1u);
    // Levels 4, 2.5 and 0 are dropped, as is the heading without a row; whole levels from 1 to 3
    // are what the tests see kept.
    EXPECT_EQ(text.Headings[0].Text, "kept");
}

TEST(PageTextJson, EscapesBecomeUtf8) {
    const struct {
        const char* Json;
        const char* Title;
    } cases[] = {
        {R"({"title": "a\"b\\c\/d\n"})", "a\"b\\c/d\n"},
        {R"({"title": "\u65e5\u672c"})", "\xE6\x97\xA5\xE6\x9C\xAC"},
        // A pair beyond the Basic Multilingual Plane, and halves that are no pair.
        {R"({"title": "\ud840\udc0b"})", "\xF0\xA0\x80\x8B"},
        {R"({"title": "\ud840x"})",
         "\xEF\xBF\xBD"
         "x"},
        {R"({"title": "\udc0b\ud840\u0041"})",
         "\xEF\xBF\xBD\xEF\xBF\xBD"
         "A"},
        {"{\"title\": \"\xE2\x82\xAC raw\"}", "\xE2\x82\xAC raw"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParsePageTextJson(c.Json).Title, c.Title) << c.Json;
    }
}

TEST(PageTextJson, TextThatIsNotThePagesJsonIsAClearError) {
    // Raw bytes are checked as well as escapes: a broken sequence, an overlong slash and an
    // encoded surrogate half are all refused. 1e999 is well formed but too large for a double. The
    // deeply nested value is refused even though it stands under an unknown key.
    const char* cases[] = {
        "",
        "[]",
        "{\"title\": \"open",
        "{\"title\": 5}",
        "{\"words\": [[\"a\", 1, 2, 3]]}",
        "{\"words\": [[\"a\", 1, 2, 3, 4, 1]]}",
        "{\"title\": \"a\"} trailing",
        "{\"title\": \"\\x41\"}",
        "{\"title\": \"\\u12\"}",
        "{\"title\": \"bad \xC3\x28 byte\"}",
        "{\"title\": \"overlong \xC0\xAF\"}",
        "{\"title\": \"surrogate \xED\xA0\x80\"}",
        "{\"title\": \"tab\tinside\"}",
        "{\"words\": [[\"a\", 01x, 2, 3, 4, true]]}",
        "{\"words\": [[\"a\", 1e999, 2, 3, 4, true]]}",
        "{\"headings\": [[nul, \"a\", 1]]}",
        "{\"later\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}",
    };
    for (const char* json : cases) {
        try {
            ParsePageTextJson(json);
            // ADD_FAILURE lets the loop go on to the other strings, where FAIL would leave the
            // test at the first one.
            ADD_FAILURE() << "read: " << json;
        } catch (const Error& error) {
            EXPECT_EQ(error.Kind(), ErrorKind::BadData) << json;
            EXPECT_NE(std::string(error.what()).find("The page's text is unreadable"), std::string::npos);
        }
    }
}

TEST(PageTextJson, StopsBeyondTheLargestNumberOfWords) {
    std::string json = "{\"words\": [";
    // The <= makes MaxPageWords + 1 words, one too many. Every word is valid in itself, so only
    // their number can cause the error.
    for (std::size_t i = 0; i <= MaxPageWords; ++i) {
        json += (i == 0 ? "" : ",");
        json += "[\"w\",0,0,1,1,false]";
    }
    json += "]}";
    EXPECT_THROW(ParsePageTextJson(json), Error);
}

}  // namespace
}  // namespace quoralt

namespace quoralt {
namespace {

// A page's text goes from a worker to the process that owns the PDF as this JSON: it
// must come back exactly, whatever its characters.
TEST(PageTextJsonWriter, WhatItWritesReadsBackTheSame) {
    PageText text;
    text.Title = "Quotes \" and \\ slashes, a tab\t, 日本語 and 𝄞";
    // The newline and \x01 must be escaped by the writer, since the reader refuses a raw control
    // character such as a tab. 0.001 has no exact binary form, so enough digits must be written to
    // get the same value back.
    text.Words = {{"plain", {1.5, 2.25, 30, 12}, false},
                  {"مرحبا", {100, 2, 40.125, 12}, true},
                  {"line\nbreak\x01", {0, 1e6, 0.001, 3}, false}};
    text.Links = {{{{1, 2, 3, 4}, {5, 6, 7, 8}}, "https://example.org/?a=1&b=\"x\"", std::nullopt},
                  {{{9, 10, 11, 12}}, "", 4321.5}};
    text.Headings = {{1, "Top", 0}, {3, "Deep — heading", 12345.75}};
    text.Anchors = {{"sec-2.1", 880.5}, {"名前 \"q\"", 0}};
    const PageText back = ParsePageTextJson(PageTextToJson(text));
    EXPECT_EQ(back.Title, text.Title);
    ASSERT_EQ(back.Words.size(), text.Words.size());
    for (std::size_t i = 0; i < text.Words.size(); ++i) {
        EXPECT_EQ(back.Words[i].Text, text.Words[i].Text);
        EXPECT_EQ(back.Words[i].Box, text.Words[i].Box);
        EXPECT_EQ(back.Words[i].RightToLeft, text.Words[i].RightToLeft);
    }
    ASSERT_EQ(back.Links.size(), 2u);
    EXPECT_EQ(back.Links[0].Uri, text.Links[0].Uri);
    EXPECT_EQ(back.Links[0].Boxes, text.Links[0].Boxes);
    EXPECT_FALSE(back.Links[0].TargetRow);
    EXPECT_EQ(back.Links[1].TargetRow, std::optional<double>(4321.5));
    ASSERT_EQ(back.Headings.size(), 2u);
    EXPECT_EQ(back.Headings[1].Level, 3);
    EXPECT_EQ(back.Headings[1].Text, "Deep — heading");
    EXPECT_EQ(back.Headings[1].Row, 12345.75);
    ASSERT_EQ(back.Anchors.size(), 2u);
    EXPECT_EQ(back.Anchors[0].Name, "sec-2.1");
    EXPECT_EQ(back.Anchors[0].Row, 880.5);
    EXPECT_EQ(back.Anchors[1].Name, "名前 \"q\"");
    // A page without anchors is written as before they were known.
    text.Anchors.clear();
    EXPECT_EQ(PageTextToJson(text).find("anchors"), std::string::npos);
}

TEST(PageTextJsonWriter, TextThatIsNotUtf8StillReadsBack) {
    PageText text;
    // The reader refuses broken UTF-8, so the writer has to mend it first. Each of the two stray
    // bytes becomes its own U+FFFD, and so does the sequence cut off at the end of "a\xc3".
    text.Title = std::string("bad \xff\xfe bytes");
    text.Words = {{std::string("a\xc3"), {0, 0, 1, 1}, false}};
    const PageText back = ParsePageTextJson(PageTextToJson(text));
    EXPECT_EQ(back.Title, "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
    ASSERT_EQ(back.Words.size(), 1u);
    EXPECT_EQ(back.Words[0].Text, "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace quoralt
