/*
 * Checks how the text of an address list is split into lines and how a list is read from disk. The
 * splitting rules run as one parameterised test on plain strings; the file tests write into a
 * temporary folder and go through the reader, which also accepts a sitemap and reports failures as
 * Error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Error.h"
#include "output/AddressList.h"
#include "tests/output/SessionFakes.h"
#include "tests/support/TempFolder.h"

namespace quoralt {
namespace {

using namespace quoralt::testing;
using Lines = std::vector<std::string>;

struct LineCase {
    const char* Name;
    std::string Text;
    Lines Expected;
};

class AddressListLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(AddressListLines, Parse) { EXPECT_EQ(ParseAddressList(GetParam().Text), GetParam().Expected); }

// Carriage returns are dropped wherever they stand, Ctrl-Z (0x1A) ends the text, and a line end at
// the very end adds no further line, so "a\r\nb\r\n\r\n" gives a, b and one empty address. The
// result is not empty even for empty text, which gives one empty address. Texts with Ctrl-Z inside
// pass their length, 7 and 4 bytes; the shorter literal is split because \x1ab would be read as
// one escape.
INSTANTIATE_TEST_SUITE_P(
    Rules, AddressListLines,
    ::testing::Values(LineCase{"LineFeeds", "a\nb", {"a", "b"}},
                      LineCase{"FinalLineEndAddsNoLine", "a\nb\n", {"a", "b"}},
                      LineCase{"CarriageReturnLineFeed", "a\r\nb\r\n", {"a", "b"}},
                      LineCase{"TwoFinalLineEndsGiveAnEmptyAddress", "a\r\nb\r\n\r\n", {"a", "b", ""}},
                      LineCase{"LoneCarriageReturnIsDropped", "ht\rtp://x\r\ny", {"http://x", "y"}},
                      LineCase{"CarriageReturnAtTheEnd", "a\r", {"a"}},
                      LineCase{"CarriageReturnsBeforeLineFeed", "a\r\r\nb", {"a", "b"}},
                      LineCase{"CtrlZEndsTheFile", std::string("a\nb\x1a\nc\n", 7), {"a", "b"}},
                      LineCase{"CtrlZRightAfterALineEnd",
                               std::string("a\n\x1a"
                                           "b",
                                           4),
                               {"a"}},
                      LineCase{"NothingIsTrimmed", "  a \t\n\tb  ", {"  a \t", "\tb  "}},
                      LineCase{"EmptyLinesStay", "a\n\n\nb", {"a", "", "", "b"}},
                      LineCase{"EmptyFileGivesOneEmptyAddress", "", {""}},
                      LineCase{"OnlyCtrlZ", "\x1a", {""}}, LineCase{"OnlyALineEnd", "\n", {""}},
                      LineCase{"Utf8IsKept", "http://bücher.example/ü\xff", {"http://bücher.example/ü\xff"}},
                      LineCase{"NoCommentSyntax", "# a\n; b", {"# a", "; b"}}),
    [](const ::testing::TestParamInfo<LineCase>& test) { return std::string(test.param.Name); });

TEST(AddressListFile, ReadErrorsCarryTheInputOutputText) {
    TempFolder folder;
    const std::string name = folder.File("list.txt");
    WriteWholeFile(name, std::string("one\r\ntwo\x1a"
                                     "three",
                                     13));
    EXPECT_EQ(ReadAddressListFile(name), (Lines{"one", "two"}));

    // Caught by hand instead of with EXPECT_THROW because the text matters: a missing file has
    // wording of its own, other failures carry the system's error number.
    try {
        ReadAddressListFile(folder.File("missing.txt"));
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "File not found");
    }
    try {
        ReadAddressListFile(folder.Path());
        FAIL() << "no error";
    } catch (const Error& error) {
        // 21 is EISDIR on Linux, the error for reading a directory as a file.
        EXPECT_STREQ(error.what(), "I/O error 21");  // a folder
    }
    // Root may read a file whatever its mode, so the check would fail there.
    if (::geteuid() != 0) {
        ::chmod(name.c_str(), 0);
        EXPECT_THROW(ReadAddressListFile(name), Error);
    }
}

// "Grab from list" and --list take a site's sitemap.xml as the list of its pages.
TEST(AddressListFile, ASitemapListsItsPages) {
    TempFolder folder;
    const std::string name = folder.File("sitemap.xml");
    WriteWholeFile(name,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
                   "<url><loc>https://example.org/</loc></url>\n"
                   "<url><loc>https://example.org/a?x=1&amp;y=2</loc><priority>0.5</priority></url>\n"
                   "</urlset>\n");
    // Entries come in file order, with &amp; decoded to a plain & and the priority ignored.
    EXPECT_EQ(ReadAddressListFile(name), (Lines{"https://example.org/", "https://example.org/a?x=1&y=2"}));
    // One that starts as a sitemap and breaks off is said, not half taken.
    WriteWholeFile(name, "<urlset><url><loc>https://example.org/</loc></url><url>");
    // The first entry is complete, yet the broken end makes the whole read fail, so a caller
    // cannot take a partial list for the full one.
    EXPECT_THROW(ReadAddressListFile(name), Error);
    // A list that merely mentions XML stays a list.
    WriteWholeFile(name, "https://example.org/feed.xml\n<not a tag\n");
    // Neither an address ending in .xml nor a later line starting with < is enough to make the
    // file a sitemap.
    EXPECT_EQ(ReadAddressListFile(name), (Lines{"https://example.org/feed.xml", "<not a tag"}));
}

}  // namespace
}  // namespace quoralt
