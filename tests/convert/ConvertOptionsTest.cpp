/*
 * Checks how the converter's arguments become a ConvertOptions value, without running the tool.
 * Accepted command lines are compared field by field, for the defaults, the spellings of an option
 * and the choice of format. Refused ones must throw an Error whose text matches exactly, since
 * that is what the user gets to read.
 */
#include <gtest/gtest.h>

#include "base/Error.h"
#include "cli/convert/ConvertOptions.h"

namespace quoralt {
namespace {

TEST(ConvertOptions, DefaultsAndEveryOptionForm) {
    // Neither quality nor paper is given, so the defaults show: 75 and entry 0. The upper-case
    // extension must still be recognized as PDF.
    const ConvertOptions plain = ParseConvertArguments({"-o", "out.PDF", "a.png", "b.ppm"});
    EXPECT_EQ(plain.Quality, 75);
    EXPECT_EQ(plain.PaperEntry, 0);
    EXPECT_FALSE(plain.ContinueLongPages);
    EXPECT_EQ(plain.Format, OutputFormat::Pdf);
    EXPECT_EQ(plain.Inputs, (std::vector<std::string>{"a.png", "b.ppm"}));

    // Values may be joined with "=" or, for -o, directly. After "--" a leading dash no longer
    // makes an option, so "-in.png" is an input.
    const ConvertOptions joined =
        ParseConvertArguments({"--quality=9", "--paper=A3", "-oout.jpeg", "--", "-in.png"});
    EXPECT_EQ(joined.Quality, 9);
    EXPECT_EQ(joined.PaperEntry, 1);
    EXPECT_EQ(joined.Output, "out.jpeg");
    EXPECT_EQ(joined.Format, OutputFormat::Jpg);
    EXPECT_EQ(joined.Inputs, (std::vector<std::string>{"-in.png"}));

    // Accepted without an input or output file, which the other command lines must have.
    EXPECT_TRUE(ParseConvertArguments({"--help"}).Help);
    const ConvertOptions sheets =
        ParseConvertArguments({"--paper", "a6", "--paper-split", "-o", "x.pdf", "a"});
    EXPECT_EQ(sheets.PaperEntry, 4);
    EXPECT_TRUE(sheets.ContinueLongPages);
    EXPECT_TRUE(ParseConvertArguments({"--version"}).Version);
}

TEST(ConvertOptions, FormatFromTheOptionOrTheExtension) {
    EXPECT_EQ(ParseConvertArguments({"-o", "shot.PNG", "a"}).Format, OutputFormat::Png);
    EXPECT_EQ(ParseConvertArguments({"--format", "png", "-o", "shot", "a"}).Format, OutputFormat::Png);
    // The option wins over the extension: the file is named .jpg but gets BMP contents.
    EXPECT_EQ(ParseConvertArguments({"--format=bmp", "-o", "shot.jpg", "a"}).Format, OutputFormat::Bmp);
    const ConvertOptions webp = ParseConvertArguments({"--lossless", "-o", "shot.webp", "a"});
    EXPECT_EQ(webp.Format, OutputFormat::Webp);
    EXPECT_TRUE(webp.Lossless);
    EXPECT_FALSE(ParseConvertArguments({"-o", "shot.webp", "a"}).Lossless);
}

TEST(ConvertOptions, RefusedCommandLines) {
    // Each case has one fault, or is built so that one message must come first: with "a.png"
    // alone, the absent output is reported.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"a.png"}, "no output file given (-o OUTPUT)"},
        {{"-o", "x.jpg"}, "no input file given"},
        {{"-o", "x.jpg", "a", "b"}, "a .jpg file takes exactly one input, 2 given"},
        {{"-o", "x.tiff", "a"},
         "cannot tell the format from \"x.tiff\"; give --format jpg, png, bmp, gif, webp or pdf"},
        {{"-o", "x", "a"},
         "cannot tell the format from \"x\"; give --format jpg, png, bmp, gif, webp or pdf"},
        {{"--format", "tiff", "-o", "x", "a"},
         "--format wants jpg, png, bmp, gif, webp or pdf, not \"tiff\""},
        {{"--quality", "abc", "-o", "x.jpg", "a"},
         "--quality wants a whole number from 1 to 100, not \"abc\""},
        {{"--quality", "101", "-o", "x.jpg", "a"},
         "--quality wants a whole number from 1 to 100, not \"101\""},
        {{"-o", "x.jpg", "a", "--quality"}, "--quality wants a value"},
        {{"--paper", "letter", "-o", "x.pdf", "a"},
         "--paper wants capture, a3, a4, a5 or a6, not \"letter\""},
        {{"--colour", "-o", "x.pdf", "a"}, "unknown option --colour"},
        {{"-o", "x.pdf", "-o", "y.pdf", "a"}, "more than one output file given"},
        {{"--lossless", "-o", "x.png", "a"}, "--lossless is for WebP files"},
    };
    for (const auto& c : cases) {
        try {
            ParseConvertArguments(c.arguments);
            // Reached when nothing was thrown. The failure is recorded and the loop goes on to the
            // remaining cases.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace quoralt
