/*
 * Checks the run-length encoder against byte sequences worked out by hand, then against a small
 * decoder on random data. In the coded form a length byte n below 128 is followed by n + 1 literal
 * bytes, one above 128 by a single byte to repeat 257 - n times, and 128 ends the data.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "writers/pdf/PdfDocumentWriter.h"

namespace quoralt {
namespace {

std::vector<std::uint8_t> Encode(const std::string& text) {
    return PdfRunLengthEncode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (const int v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

TEST(PdfRunLength, Cases) {
    EXPECT_EQ(Encode(""), Bytes({128}));
    EXPECT_EQ(Encode("A"), Bytes({0, 'A', 128}));
    // 257 - 253 = 4 copies. In the same way the 300 bytes further down split into 128, 128 and 44,
    // coded as 129, 129 and 213.
    EXPECT_EQ(Encode("AAAA"), Bytes({253, 'A', 128}));
    EXPECT_EQ(Encode("ABC"), Bytes({2, 'A', 'B', 'C', 128}));
    // A literal run stops where a repeat begins; the repeat's first byte stays in the literal.
    EXPECT_EQ(Encode("ABB"), Bytes({1, 'A', 'B', 0, 'B', 128}));
    EXPECT_EQ(Encode("AABCC"), Bytes({255, 'A', 1, 'B', 'C', 0, 'C', 128}));
    // Runs are at most 128 bytes.
    EXPECT_EQ(Encode(std::string(300, 'x')), Bytes({129, 'x', 129, 'x', 213, 'x', 128}));
    std::string literal;
    for (int i = 0; i < 130; ++i) {
        literal += static_cast<char>(i);
    }
    std::vector<std::uint8_t> expected = {127};
    for (int i = 0; i < 128; ++i) {
        expected.push_back(static_cast<std::uint8_t>(i));
    }
    // The two bytes left over form a literal of their own: length byte 1, then the data bytes 128
    // and 129. Only the last 128 is the end marker.
    for (const std::uint8_t tail : Bytes({1, 128, 129, 128})) {
        expected.push_back(tail);
    }
    EXPECT_EQ(Encode(literal), expected);
}

// RunLengthDecode as a PDF reader applies it.
std::string Decode(const std::vector<std::uint8_t>& coded) {
    std::string out;
    for (std::size_t i = 0; i < coded.size();) {
        const int length = coded[i++];
        if (length == 128) {
            EXPECT_EQ(i, coded.size()) << "data after the end marker";
            break;
        }
        if (length < 128) {
            out.append(reinterpret_cast<const char*>(&coded[i]), static_cast<std::size_t>(length + 1));
            i += static_cast<std::size_t>(length + 1);
        } else {
            out.append(static_cast<std::size_t>(257 - length), static_cast<char>(coded[i++]));
        }
    }
    return out;
}

TEST(PdfRunLength, RandomDataRoundTrips) {
    // A fixed seed, so a failing round comes back on the next run.
    std::mt19937 random(42);
    for (int round = 0; round < 50; ++round) {
        std::string data(random() % 2000, '\0');
        for (char& c : data) {
            // Even rounds draw from three values and are full of repeats; odd rounds use the whole
            // byte range and give mostly literals.
            c = static_cast<char>(random() % (round % 2 == 0 ? 3 : 256));
        }
        EXPECT_EQ(Decode(Encode(data)), data);
    }
}

}  // namespace
}  // namespace quoralt
