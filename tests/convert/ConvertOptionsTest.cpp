#include <gtest/gtest.h>

#include "image/Error.h"
#include "tools/convert/ConvertOptions.h"

namespace quoralt {
namespace {

TEST(ConvertOptions, DefaultsAndEveryOptionForm) {
    const ConvertOptions plain = ParseConvertArguments({"-o", "out.PDF", "a.png", "b.ppm"});
    EXPECT_EQ(plain.Quality, 75);
    EXPECT_EQ(plain.Paper, PaperChoice::Capture);
    EXPECT_EQ(plain.Format, OutputFormat::Pdf);
    EXPECT_EQ(plain.Inputs, (std::vector<std::string>{"a.png", "b.ppm"}));

    const ConvertOptions joined =
        ParseConvertArguments({"--quality=9", "--paper=A3", "-oout.jpeg", "--", "-in.png"});
    EXPECT_EQ(joined.Quality, 9);
    EXPECT_EQ(joined.Paper, PaperChoice::A3);
    EXPECT_EQ(joined.Output, "out.jpeg");
    EXPECT_EQ(joined.Format, OutputFormat::Jpeg);
    EXPECT_EQ(joined.Inputs, (std::vector<std::string>{"-in.png"}));

    EXPECT_TRUE(ParseConvertArguments({"--help"}).Help);
    EXPECT_TRUE(ParseConvertArguments({"--version"}).Version);
    EXPECT_EQ(ParseConvertArguments({"--paper", "a6", "-o", "x.pdf", "a"}).Paper, PaperChoice::Capture);
}

TEST(ConvertOptions, PaperTable) {
    const struct {
        PaperChoice paper;
        int width, height;
    } cases[] = {{PaperChoice::Capture, 1280, 3000},
                 {PaperChoice::A3, 842, 1190},
                 {PaperChoice::A4, 595, 842},
                 {PaperChoice::A5, 421, 595}};
    for (const auto& c : cases) {
        int width = 0;
        int height = 0;
        PaperSizeFor(c.paper, 1280, 3000, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(ConvertOptions, RefusedCommandLines) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"a.png"}, "no output file given (-o OUTPUT)"},
        {{"-o", "x.jpg"}, "no input file given"},
        {{"-o", "x.jpg", "a", "b"}, "a .jpg file takes exactly one input, 2 given"},
        {{"-o", "x.png", "a"},
         "cannot tell the output format from \"x.png\": end it in .jpg, .jpeg, .bmp, .gif or .pdf"},
        {{"--quality", "abc", "-o", "x.jpg", "a"},
         "bad --quality value \"abc\": give a whole number from 1 to 100"},
        {{"--quality", "101", "-o", "x.jpg", "a"},
         "bad --quality value \"101\": give a whole number from 1 to 100"},
        {{"-o", "x.jpg", "a", "--quality"}, "--quality needs a value"},
        {{"--paper", "letter", "-o", "x.pdf", "a"},
         "bad --paper value \"letter\": give capture, a3, a4, a5 or a6"},
        {{"--colour", "-o", "x.pdf", "a"}, "unknown option \"--colour\""},
        {{"-o", "x.pdf", "-o", "y.pdf", "a"}, "more than one output file given"},
    };
    for (const auto& c : cases) {
        try {
            ParseConvertArguments(c.arguments);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace quoralt
