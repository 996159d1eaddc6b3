// A capture a format cannot hold is refused before Save changes the preview.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/commands/CaptureOutput.h"
#include "base/Error.h"
#include "output/FormatLimits.h"
#include "tests/commands/OutputFakes.h"

namespace quoralt {
namespace {

using namespace quoralt::testing;

// Name ends up in the test's name, so gtest needs it to be unique and made of letters, digits or
// underscores.
struct LimitCase {
    const char* Name;
    OutputFormat Format;
    int Width;
    int Height;
    std::string Message;  // empty: the format holds it
};

class FormatLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FormatLimit, Message) {
    const LimitCase& c = GetParam();
    // No value means the format holds the size. value_or turns that into the empty string, so one
    // comparison covers both the refused and the accepted sizes.
    EXPECT_EQ(FormatLimitMessage(c.Format, c.Width, c.Height).value_or(""), c.Message);
}

// Each limited format is tried exactly at its limit and one pixel beyond it, so an off-by-one
// comparison fails here: 65,500 passes for JPG and 65,501 does not. Only the sides that are too
// long are named, width before height, as JpgBoth shows.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FormatLimit,
    ::testing::Values(
        LimitCase{"JpgTall", OutputFormat::Jpg, 1280, 67759,
                  "A JPG file can be at most 65,500 pixels high or wide; this page is 67,759 pixels high. "
                  "Save it as PNG, BMP or PDF, or select a part."},
        LimitCase{"JpgWide", OutputFormat::Jpg, 65501, 10,
                  "A JPG file can be at most 65,500 pixels high or wide; this page is 65,501 pixels wide. "
                  "Save it as PNG, BMP or PDF, or select a part."},
        LimitCase{"JpgBoth", OutputFormat::Jpg, 70000, 1000000,
                  "A JPG file can be at most 65,500 pixels high or wide; this page is 70,000 pixels wide "
                  "and 1,000,000 pixels high. Save it as PNG, BMP or PDF, or select a part."},
        LimitCase{"JpgAtTheLimit", OutputFormat::Jpg, 65500, 65500, ""},
        LimitCase{"GifTall", OutputFormat::Gif, 800, 65536,
                  "A GIF file can be at most 65,535 pixels high or wide; this page is 65,536 pixels high. "
                  "Save it as PNG, BMP or PDF, or select a part."},
        LimitCase{"GifAtTheLimit", OutputFormat::Gif, 65535, 65535, ""},
        LimitCase{"WebpTall", OutputFormat::Webp, 1280, 16384,
                  "A WebP file can be at most 16,383 pixels high or wide; this page is 16,384 pixels high. "
                  "Save it as PNG, BMP or PDF, or select a part."},
        LimitCase{"WebpWide", OutputFormat::Webp, 16384, 800,
                  "A WebP file can be at most 16,383 pixels high or wide; this page is 16,384 pixels wide. "
                  "Save it as PNG, BMP or PDF, or select a part."},
        LimitCase{"WebpAtTheLimit", OutputFormat::Webp, 16383, 16383, ""},
        LimitCase{"PngHoldsAnySize", OutputFormat::Png, 70000, 1000000, ""},
        LimitCase{"BmpHoldsAnySize", OutputFormat::Bmp, 1280, 500000, ""}),
    [](const ::testing::TestParamInfo<LimitCase>& tested) { return tested.param.Name; });

// 999 and 1000 lie on either side of the first comma; 1234567 needs two, so grouping has to
// repeat.
TEST(ThousandsSeparators, Groups) {
    EXPECT_EQ(WithThousandsSeparators(0), "0");
    EXPECT_EQ(WithThousandsSeparators(999), "999");
    EXPECT_EQ(WithThousandsSeparators(1000), "1,000");
    EXPECT_EQ(WithThousandsSeparators(65500), "65,500");
    EXPECT_EQ(WithThousandsSeparators(1234567), "1,234,567");
}

// gtest builds a new fixture for every test, so each test starts with the uncropped image set
// here.
class TooBigForTheFormat : public ::testing::Test, protected OutputRig {
protected:
    TooBigForTheFormat() {
        settings.PathText = folder.Path();
        settings.Font = "DejaVu Sans";
        // 67,759 rows exceed all three limits (65,500, 65,535 and 16,383), so one image serves
        // every refused format, and three columns keep it small.
        window.Image = PatternImage(3, 67759);
        window.Title = "Tall";
    }

    // Save must refuse with the message and leave everything as it was.
    void ExpectRefused(const std::string& message) {
        // Read before the click, because a Save that goes through crops the image, clears the
        // selection and can lower the header flag.
        const std::optional<PixelRect> selection = window.Selection;
        const bool headerPending = window.Header;
        try {
            output.OnSaveClicked();
            FAIL() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
        EXPECT_TRUE(folder.Names().empty());
        EXPECT_TRUE(log.Lines.empty());
        // The whole capture stays in the preview, to be saved another way.
        EXPECT_EQ(window.Image.Width(), 3);
        EXPECT_EQ(window.Image.Height(), 67759);
        EXPECT_EQ(window.Selection, selection);
        EXPECT_EQ(window.Header, headerPending);
    }
};

TEST_F(TooBigForTheFormat, JpgGifAndWebpAreRefusedAndThePreviewKept) {
    for (const auto& [format, name, limit] : {std::tuple{OutputFormat::Jpg, "JPG", "65,500"},
                                              {OutputFormat::Gif, "GIF", "65,535"},
                                              {OutputFormat::Webp, "WebP", "16,383"}}) {
        // The three rounds share one window without resetting it. That works only because each
        // refusal leaves image, selection and header flag alone, which ExpectRefused checks.
        settings.Format = format;
        ExpectRefused(std::string("A ") + name + " file can be at most " + limit +
                      " pixels high or wide; this page is 67,759 pixels high. Save it as PNG, BMP or PDF, or "
                      "select a part.");
    }
}

TEST_F(TooBigForTheFormat, TheSizeCountsTheHeaderAndTheSelection) {
    settings.Format = OutputFormat::Jpg;
    settings.HeaderText = "[url]";
    // Fits by itself, but not with the header line (16 pixels at 12 points) above it.
    window.Selection = PixelRect{0, 0, 3, 65495};
    try {
        output.OnSaveClicked();
        FAIL() << "no error";
    } catch (const Error& error) {
        // 65,495 selected rows and a 16 pixel line make 65,511, over the limit of 65,500. The
        // strip may be a little taller than that, so only the leading digits are compared. The
        // full image would give 67,759, and the selection alone would not be refused.
        EXPECT_NE(std::string(error.what()).find("this page is 65,5"), std::string::npos) << error.what();
    }
    EXPECT_EQ(window.Image.Height(), 67759);
    EXPECT_TRUE(window.Selection.has_value());

    // A selection that fits with the header is saved.
    settings.HeaderText.clear();
    // 65,600 - 100 = 65,500 rows, exactly the JPG limit, and the cleared header text adds no
    // strip.
    window.Selection = PixelRect{0, 100, 3, 65600};
    output.OnSaveClicked();
    EXPECT_EQ(window.Image.Height(), 65500);
    EXPECT_EQ(folder.Names().size(), 1u);
}

// The same for WebP's smaller limit; what fits is written as a file dwebp reads.
TEST_F(TooBigForTheFormat, AWebpSelectionCountsWithItsHeader) {
    settings.Format = OutputFormat::Webp;
    settings.HeaderText = "[url]";
    // 16,380 rows alone fit WebP's 16,383, but a header line of 16 pixels or more brings them to
    // at least 16,396.
    window.Selection = PixelRect{0, 0, 3, 16380};
    EXPECT_THROW(output.OnSaveClicked(), Error);
    EXPECT_TRUE(folder.Names().empty());

    settings.HeaderText.clear();
    // 16,393 - 10 = 16,383 rows, the largest height WebP takes.
    window.Selection = PixelRect{0, 10, 3, 16393};
    output.OnSaveClicked();
    EXPECT_EQ(window.Image.Height(), 16383);
    ASSERT_EQ(folder.Names().size(), 1u);
    const std::string file = folder.Path() + "/" + folder.Names().front();
    // The result is 0 only when the shell found dwebp and it decoded the file, so the test also
    // fails where that tool is not installed.
    EXPECT_EQ(std::system(("dwebp -quiet '" + file + "' -o /dev/null").c_str()), 0);
}

}  // namespace
}  // namespace quoralt
