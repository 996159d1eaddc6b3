/*
 * Checks that the words, links, headings and anchors of a page end up where the picture shows them
 * after scaling, cropping, a header on top or a cut at the bottom. Each row of kCases runs the
 * same sample from Page through PlacePageText with its own placement. Describe turns the result
 * into text, which must equal the row's expected string to the character.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "output/PageTextPlacement.h"

namespace quoralt {
namespace {

// The whole text as one line each for words, links and headings, so a case shows
// all that differs at once.
std::string Describe(const PageText& text) {
    std::ostringstream out;
    out << "title " << text.Title << "\n";
    // Prints left, top, width and height, not the right and bottom edges.
    const auto box = [&](const TextBox& b) {
        out << " [" << b.Left << ' ' << b.Top << ' ' << b.Width << ' ' << b.Height << ']';
    };
    for (const PageWord& word : text.Words) {
        out << "word " << word.Text << (word.RightToLeft ? " rtl" : "");
        box(word.Box);
        out << "\n";
    }
    for (const PageLink& link : text.Links) {
        out << "link " << link.Uri;
        // A link within the page has an empty Uri, so its line reads "link  row 5" with two
        // spaces, and the expected strings must keep both.
        if (link.TargetRow) {
            out << " row " << *link.TargetRow;
        }
        for (const TextBox& b : link.Boxes) {
            box(b);
        }
        out << "\n";
    }
    for (const PageHeading& heading : text.Headings) {
        out << "h" << heading.Level << ' ' << heading.Text << " row " << heading.Row << "\n";
    }
    for (const PageAnchor& anchor : text.Anchors) {
        out << "anchor " << anchor.Name << " row " << anchor.Row << "\n";
    }
    return out.str();
}

PageText Page() {
    PageText text;
    text.Title = "T";
    // A word stays if its middle is inside the picture and is then cut to it. "edge" covers
    // columns 85 to 105 with its middle at 95, so 15 columns remain at full size; the middle of
    // "low" is at row 100, on the border, so it goes.
    text.Words = {{"top", {10, 10, 20, 10}, false},
                  {"\xD8\xA8\xD8\xA7", {40, 10, 20, 10}, true},
                  {"middle", {10, 50, 30, 10}, false},
                  {"edge", {85, 50, 20, 10}, false},
                  {"low", {10, 95, 20, 10}, false}};
    // Link boxes are cut without the middle rule: the one at row 95 keeps 5 rows although "low" is
    // gone. An inner link needs both a box and its target row inside, so a crop at row 60 drops
    // the second for its box and the third for its target.
    text.Links = {{{{10, 10, 20, 10}, {0, 50, 100, 10}}, "https://a/", std::nullopt},
                  {{{10, 95, 20, 10}}, "", 5.0},
                  {{{10, 50, 30, 10}}, "", 90.0}};
    // Rows move with the picture: 45 becomes 90 at twice the size, 5 when the crop starts at row
    // 40, and 61 under a header of 16.
    text.Headings = {{1, "One", 5}, {2, "Two", 45}, {3, "Three", 95}};
    text.Anchors = {{"a", 5}, {"b", 95}};
    return text;
}

struct PlacementCase {
    const char* Name;
    // Holds the scale, the picture's width and height after scaling, the optional crop, the header
    // height and the header's words. The crop gives left, top, right and bottom, unlike the text
    // boxes, so {20, 40, 95, 100} keeps 75 columns and 60 rows. Header words are already in final
    // place and are not shifted.
    TextPlacement Placement;
    const char* Expected;
};

// The page above is 100 x 100 text pixels; "low" runs past its bottom.
const PlacementCase kCases[] = {
    {"AsItIs",
     {1.0, 100, 100, std::nullopt, 0, {}},
     "title T\n"
     "word top [10 10 20 10]\nword \xD8\xA8\xD8\xA7"
     " rtl [40 10 20 10]\nword middle [10 50 30 10]\n"
     "word edge [85 50 15 10]\n"
     "link https://a/ [10 10 20 10] [0 50 100 10]\nlink  row 5 [10 95 20 5]\nlink  row 90 [10 50 30 10]\n"
     "h1 One row 5\nh2 Two row 45\nh3 Three row 95\nanchor a row 5\nanchor b row 95\n"},
    {"TwiceTheDevicePixels",
     {2.0, 200, 200, std::nullopt, 0, {}},
     "title T\n"
     "word top [20 20 40 20]\nword \xD8\xA8\xD8\xA7"
     " rtl [80 20 40 20]\nword middle [20 100 60 20]\n"
     "word edge [170 100 30 20]\n"
     "link https://a/ [20 20 40 20] [0 100 200 20]\nlink  row 10 [20 190 40 10]\nlink  row 180 [20 100 60 "
     "20]\n"
     "h1 One row 10\nh2 Two row 90\nh3 Three row 190\nanchor a row 10\nanchor b row 190\n"},
    // Kept from (20, 40) to (95, 100): "middle" is cut at its left (its middle is
    // inside), "edge" goes (its middle is on the right border), and so does the link
    // whose place is above the kept part.
    {"Cropped",
     {1.0, 100, 100, PixelRect{20, 40, 95, 100}, 0, {}},
     "title T\n"
     "word middle [0 10 20 10]\n"
     "link https://a/ [0 10 75 10]\nlink  row 50 [0 10 20 10]\n"
     "h2 Two row 5\nh3 Three row 55\nanchor b row 55\n"},
    {"UnderAHeader",
     {1.0, 100, 100, std::nullopt, 16, {{"Page", {0, 0, 30, 16}, false}}},
     "title T\n"
     "word Page [0 0 30 16]\n"
     "word top [10 26 20 10]\nword \xD8\xA8\xD8\xA7"
     " rtl [40 26 20 10]\nword middle [10 66 30 10]\n"
     "word edge [85 66 15 10]\n"
     "link https://a/ [10 26 20 10] [0 66 100 10]\nlink  row 21 [10 111 20 5]\nlink  row 106 [10 66 30 10]\n"
     "h1 One row 21\nh2 Two row 61\nh3 Three row 111\nanchor a row 21\nanchor b row 111\n"},
    {"CroppedUnderAHeader",
     {1.0, 100, 100, PixelRect{0, 0, 100, 60}, 16, {{"Page", {0, 0, 30, 16}, false}}},
     "title T\n"
     "word Page [0 0 30 16]\n"
     "word top [10 26 20 10]\nword \xD8\xA8\xD8\xA7"
     " rtl [40 26 20 10]\nword middle [10 66 30 10]\n"
     "word edge [85 66 15 10]\n"
     "link https://a/ [10 26 20 10] [0 66 100 10]\n"
     "h1 One row 21\nh2 Two row 61\nanchor a row 21\n"},
    // A picture cut at the ceiling holds the top 55 rows of the page.
    {"CutAtTheCeiling",
     {1.0, 100, 55, std::nullopt, 0, {}},
     "title T\n"
     "word top [10 10 20 10]\nword \xD8\xA8\xD8\xA7"
     " rtl [40 10 20 10]\n"
     "link https://a/ [10 10 20 10] [0 50 100 5]\n"
     "h1 One row 5\nh2 Two row 45\nanchor a row 5\n"},
};

// Empty because the cases share no state; it only carries the parameter type.
class PageTextPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PageTextPlacementTest, TextFollowsThePicture) {
    EXPECT_EQ(Describe(PlacePageText(Page(), GetParam().Placement)), GetParam().Expected);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PageTextPlacementTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace quoralt
