// The text font's parts that readers trust without checking: UTF-8 decoding, text
// strings, the ToUnicode map and the TrueType tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "writers/pdf/PdfGlyphlessFont.h"
#include "writers/pdf/PdfTextFont.h"
#include "writers/pdf/PdfUnicode.h"

namespace quoralt {
namespace {

TEST(PdfUnicode, DecodesUtf8AndMarksEveryBrokenByte) {
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<char32_t> CodePoints;
    };
    // Each byte that is not part of a valid sequence gives its own U+FFFD, so a broken sequence
    // yields as many marks as it has bytes. The last three cases are well formed in their bit
    // pattern only: C0 AF is a two-byte slash, ED A0 80 is the surrogate U+D800, and F4 90 80 80
    // is 0x110000, one past the last code point.
    const Case cases[] = {
        {"Ascii", "Ab", {'A', 'b'}},
        {"TwoThreeFourBytes", "é日\xF0\x9D\x84\x9E", {0xE9, 0x65E5, 0x1D11E}},
        {"LoneContinuation", "a\x80z", {'a', 0xFFFD, 'z'}},
        {"CutShort", "\xE6\x97", {0xFFFD, 0xFFFD}},
        {"Overlong", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"Surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"BeyondUnicode", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Utf8CodePoints(c.Text), c.CodePoints);
    }
}

TEST(PdfUnicode, TextStringsAreAsciiOrUtf16WithByteOrderMark) {
    EXPECT_EQ(PdfTextString("Plain (text)"), "Plain (text)");
    EXPECT_EQ(PdfTextString("é\xF0\x9F\x98\x80"), std::string("\xFE\xFF\x00\xE9\xD8\x3D\xDE\x00", 8));
    // A tab is ASCII, yet it sends the whole string to UTF-16: 2 bytes of mark and 8 characters of
    // 2 bytes make 18. The length is given explicitly because the expected text contains zero
    // bytes.
    EXPECT_EQ(PdfTextString("tab\there"), std::string("\xFE\xFF\0t\0a\0b\0\t\0h\0e\0r\0e", 18));
    EXPECT_EQ(Utf16BeHex(0x10FFFF), "DBFFDFFF");
}

TEST(PdfTextFont, ToUnicodeMapsEachIdInBlocksOfAHundred) {
    std::vector<char32_t> characters;
    // 149 characters and the one added below make 150, so the map needs a block of 100 and one of
    // 50. Ids start at 1: the second block opens with id 101, written 0065, for 0x4E00 + 100.
    for (char32_t c = 0x4E00; c < 0x4E00 + 149; ++c) {
        characters.push_back(c);
    }
    characters.push_back(0x1F600);
    const std::string cmap = PdfToUnicodeCMap(characters);
    EXPECT_NE(cmap.find("100 beginbfchar\n<0001> <4E00>\n"), std::string::npos);
    EXPECT_NE(cmap.find("endbfchar\n50 beginbfchar\n<0065> <4E64>\n"), std::string::npos);
    EXPECT_NE(cmap.find("<0096> <D83DDE00>\nendbfchar\n"), std::string::npos);
}

TEST(PdfTextFont, SameCharacterSameCodeAcrossWords) {
    std::vector<PdfObject*> objects;
    PdfTextFont font(objects);
    EXPECT_EQ(objects.size(), 6U);
    // Codes are four hex digits given out in order of first use, and the font remembers them
    // between calls; a repeated character must not take a new one.
    EXPECT_EQ(font.Codes({'a', 0x1D11E, 'a'}), "000100020001");
    EXPECT_EQ(font.Codes({0x1D11E, 'b'}), "00020003");
}

std::uint32_t Read32(const std::vector<std::uint8_t>& data, std::size_t at) {
    return static_cast<std::uint32_t>(data.at(at)) << 24 | static_cast<std::uint32_t>(data.at(at + 1)) << 16 |
           static_cast<std::uint32_t>(data.at(at + 2)) << 8 | data.at(at + 3);
}

// Adds the data as big-endian 32-bit words. Unsigned overflow wraps, as the TrueType checksum
// requires, and a last word that is cut short is filled up with zeros.
std::uint32_t Sum(const std::vector<std::uint8_t>& data, std::size_t at, std::size_t length) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < length; i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            word = word << 8 | (i + k < length ? data.at(at + i + k) : 0U);
        }
        sum += word;
    }
    return sum;
}

// The table directory as a font reader checks it: every table inside the file, its
// checksum right, and the whole file summing to the magic value.
TEST(PdfGlyphlessFont, TablesAndChecksumsHold) {
    const std::vector<std::uint8_t> font = GlyphlessTrueTypeFont();
    EXPECT_LT(font.size(), 600U);
    const std::size_t tables = static_cast<std::size_t>(font.at(4)) << 8 | font.at(5);
    std::string tags;
    for (std::size_t i = 0; i < tables; ++i) {
        // The directory starts after a 12-byte header and has 16 bytes for each table: tag,
        // checksum, offset and length.
        const std::size_t entry = 12 + 16 * i;
        const std::string tag(font.begin() + static_cast<std::ptrdiff_t>(entry),
                              font.begin() + static_cast<std::ptrdiff_t>(entry + 4));
        tags += tag + " ";
        const std::uint32_t offset = Read32(font, entry + 8);
        const std::uint32_t length = Read32(font, entry + 12);
        ASSERT_LE(offset + length, font.size()) << tag;
        // A copy, so that blanking the adjustment in head leaves the font itself whole for the sum
        // over the entire file, which needs the real value.
        std::vector<std::uint8_t> table(font.begin() + offset, font.begin() + offset + length);
        if (tag == "head") {
            std::fill(table.begin() + 8, table.begin() + 12, 0);  // checkSumAdjustment counts as 0
        }
        EXPECT_EQ(Read32(font, entry + 4), Sum(table, 0, table.size())) << tag;
    }
    EXPECT_EQ(tags, "cmap glyf head hhea hmtx loca maxp name post ");
    EXPECT_EQ(Sum(font, 0, font.size()), 0xB1B0AFBAU);
}

}  // namespace
}  // namespace quoralt
