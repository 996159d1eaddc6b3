/*
 * Checks how a header template becomes a strip of text above a capture, first the text steps
 * alone, then the whole path through Save. The fixture's tests put template, colours and selection
 * into the rig's settings and window, click Save and read the result back from window.Image. Save
 * replaces that image, so a test that needs the original copies it first. window.Header is true
 * while the page still waits for its strip, and stamping sets it to false.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/commands/CaptureOutput.h"
#include "output/HeaderStamp.h"
#include "output/HeaderText.h"
#include "tests/commands/OutputFakes.h"

namespace quoralt {
namespace {

using testing::FakePump;
using testing::FakeSettings;
using testing::FakeWindow;
using testing::FixedClock;
using testing::OutputRig;
using testing::PatternImage;
using testing::RecordingLog;
using testing::ScriptedPrompts;

// Values holds address, title, date and time in that order, and the rows below rely on it.
struct TemplateCase {
    const char* Name;
    const char* Template;
    HeaderValues Values;
    const char* Expected;
};

TEST(HeaderTemplate, PlaceholdersAreReplacedInOrderIgnoringCase) {
    // Each placeholder gets one pass over the text, address before title and title before date, so
    // a value can bring in only placeholders whose pass is still to come. "[url]" with the address
    // "x[Title]" becomes "x[Title]" and then "xT", while an address that itself holds "[url]"
    // keeps it.
    const TemplateCase cases[] = {
        {"any letter case",
         "[TITLE] at [Url] on [DATE], [tImE]",
         {"http://a/", "Page", "D", "T"},
         "Page at http://a/ on D, T"},
        {"every occurrence", "[url][url]", {"u", "", "", ""}, "uu"},
        {"title brings in a date", "[title]", {"", "on [date]", "07/21/09", ""}, "on 07/21/09"},
        {"address brings in the title", "[url]", {"x[Title]", "T", "", ""}, "xT"},
        {"no pass searches its own text", "[url]", {"a[url]b", "", "", ""}, "a[url]b"},
        {"later placeholders are not brought back", "[time]", {"", "", "", "[url]"}, "[url]"},
        {"unknown brackets stay", "[uri] [ url]", {"u", "", "", ""}, "[uri] [ url]"},
        {"spaces only", "   ", {"u", "t", "d", "h"}, "   "},
    };
    for (const TemplateCase& c : cases) {
        EXPECT_EQ(ExpandHeaderTemplate(c.Template, c.Values), c.Expected) << c.Name;
    }
}

TEST(HeaderTemplate, DateAndTimeFollowTheLocale) {
    const LocalDateTime time{2009, 7, 21, 14, 5, 9};
    // The tests run in the C locale.
    EXPECT_EQ(LocaleShortDate(time), "07/21/09");
    EXPECT_EQ(LocaleLongTime(time), "14:05:09");
    EXPECT_EQ(FileNameStamp(time), "09-07-21_14-05-09");
}

TEST(HeaderFontSize, WholeNumbersOnlyElseTwelvePoints) {
    // A leading zero does not mean octal, and "$18" is read as hexadecimal: 1 * 16 + 8 = 24.
    // Blanks are allowed before the number but not after it, and zero, negative and overflowing
    // values fall back to 12.
    const std::pair<const char*, int> cases[] = {
        {"12", 12}, {"014", 14},  {"  8", 8},  {"+10", 10}, {"$18", 24}, {"abc", 12},
        {"", 12},   {"12.5", 12}, {"12 ", 12}, {"0", 12},   {"-8", 12},  {"99999999999", 12},
    };
    for (const auto& [text, points] : cases) {
        EXPECT_EQ(HeaderFontSizeFromText(text), points) << '"' << text << '"';
    }
    EXPECT_EQ(FontPixelHeight(12), 16);  // 96 pixels per inch
    EXPECT_EQ(FontPixelHeight(9), 12);
    // 11 * 96 / 72 = 14.67, rounded to the nearest pixel.
    EXPECT_EQ(FontPixelHeight(11), 15);
}

// The rows from top to top + count - 1 as an image of their own.
RasterImage Rows(const RasterImage& image, int top, int count) {
    // Equal widths give rows of equal length, so whole rows can be copied. The caller has to keep
    // top + count within the image.
    RasterImage part(image.Width(), count);
    for (int y = 0; y < count; ++y) {
        std::memcpy(part.Row(y), image.Row(top + y), image.RowBytes());
    }
    return part;
}

// Looks for a pixel whose blue value, the first byte, is below half, so it finds dark text on a
// light strip. lastColumn is included.
bool HasInkInColumns(const RasterImage& image, int rows, int firstColumn, int lastColumn) {
    for (int y = 0; y < rows; ++y) {
        for (int x = firstColumn; x <= lastColumn; ++x) {
            if (image.Pixel(x, y)[0] < 128) {
                return true;
            }
        }
    }
    return false;
}

// Save with no output format: it crops and stamps, and writes nothing.
class HeaderSave : public ::testing::Test, protected OutputRig {
protected:
    HeaderSave() {
        settings.Format = OutputFormat::None;
        window.Image = PatternImage(120, 40);
        window.Address = "http://127.0.0.1/page";
        window.Title = "Page";
    }

    // Built from the settings at the time of the call, so a test has to change them before it asks
    // for the font.
    HeaderFont Font() const {
        return {settings.Font, HeaderFontSizeFromText(settings.FontSize), settings.Foreground,
                settings.Background};
    }
};

TEST_F(HeaderSave, PlaceholdersInAnyCaseAreStampedAsTheirValues) {
    settings.HeaderText = "[TITLE] - [Url]";
    const RasterImage original = window.Image;
    output.OnSaveClicked();

    const RasterImage expected = WithHeader(original, "Page - http://127.0.0.1/page", Font());
    EXPECT_TRUE(window.Image == expected);
    // Shows that the comparison above can tell the expanded text from the raw template.
    EXPECT_FALSE(window.Image == WithHeader(original, "[TITLE] - [Url]", Font()));
    EXPECT_FALSE(window.Header);
    EXPECT_TRUE(log.Lines.empty());
}

TEST_F(HeaderSave, ATitleHoldingDateShowsTheDate) {
    settings.HeaderText = "[title]";
    window.Title = "Made [date]";
    const RasterImage original = window.Image;
    output.OnSaveClicked();
    EXPECT_TRUE(window.Image == WithHeader(original, "Made 07/21/09", Font()));
}

TEST_F(HeaderSave, SpacesGiveABlankStripOneLineHighAboveTheOldImage) {
    settings.HeaderText = "   ";
    settings.Background = RgbColour(255, 0, 0);
    const RasterImage original = window.Image;
    output.OnSaveClicked();

    const int line = HeaderLineHeight("   ", Font());
    EXPECT_GE(line, 16);  // at least the character height of 12 points
    ASSERT_EQ(window.Image.Height(), original.Height() + line);
    ASSERT_EQ(window.Image.Width(), original.Width());
    RasterImage blank(original.Width(), line);
    // Fill takes blue, green, red, so this is the red set as Background.
    blank.Fill(0, 0, 255);
    EXPECT_TRUE(Rows(window.Image, 0, line) == blank);
    EXPECT_TRUE(Rows(window.Image, line, original.Height()) == original);  // aligned bottom-left
}

TEST_F(HeaderSave, StripIsAsWideAsTheCroppedImageAndCutsTheText) {
    const std::string longText(40, 'W');
    settings.HeaderText = longText;
    window.Selection = PixelRect{70, 30, 10, 5};  // corners in any order
    const RasterImage original = window.Image;
    output.OnSaveClicked();

    const int line = HeaderLineHeight(longText, Font());
    // The corners sort to left 10, top 5, right 70, bottom 30, which leaves 60 by 25 pixels.
    ASSERT_EQ(window.Image.Width(), 60);
    ASSERT_EQ(window.Image.Height(), 25 + line);
    const RasterImage cropped = *CroppedToSelection(original, {10, 5, 70, 30});
    EXPECT_TRUE(Rows(window.Image, line, 25) == cropped);
    // The text runs on to the right edge and would go on in a wider strip.
    EXPECT_TRUE(HasInkInColumns(window.Image, line, 55, 59));
    const RasterImage wide = WithHeader(PatternImage(400, 1), longText, Font());
    EXPECT_TRUE(HasInkInColumns(wide, line, 100, 399));
    EXPECT_FALSE(window.Selection.has_value());
}

TEST_F(HeaderSave, FontSizeThatIsNoNumberStampsAtTwelvePoints) {
    settings.HeaderText = "Quoralt [title]";
    settings.FontSize = "abc";
    const RasterImage original = window.Image;
    output.OnSaveClicked();

    HeaderFont twelve = Font();
    // Set outright, so that the check does not depend on the parser Font() uses.
    twelve.SizePoints = 12;
    EXPECT_TRUE(window.Image == WithHeader(original, "Quoralt Page", twelve));
    HeaderFont larger = twelve;
    larger.SizePoints = 24;
    EXPECT_GT(HeaderLineHeight("Quoralt Page", larger), HeaderLineHeight("Quoralt Page", twelve));
}

TEST_F(HeaderSave, ASecondSaveAddsNoSecondStrip) {
    settings.HeaderText = "[title]";
    output.OnSaveClicked();
    // The first Save lowered window.Header, so the second finds nothing left to stamp.
    const RasterImage once = window.Image;
    output.OnSaveClicked();
    EXPECT_TRUE(window.Image == once);

    // A new page is stamped again.
    window.Header = true;
    output.OnSaveClicked();
    EXPECT_GT(window.Image.Height(), once.Height());
}

TEST_F(HeaderSave, EmptyHeaderAddsNothingAndLeavesThePageUnstamped) {
    const RasterImage original = window.Image;
    output.OnSaveClicked();
    EXPECT_TRUE(window.Image == original);
    // The flag stays up when there was no text to stamp, so a header typed later is still added to
    // the same page.
    EXPECT_TRUE(window.Header);

    settings.HeaderText = "late";
    output.OnSaveClicked();
    EXPECT_GT(window.Image.Height(), original.Height());
}

TEST_F(HeaderSave, ColoursAndBadTextAreDrawnWithoutFailing) {
    settings.HeaderText = std::string("bad \xff\xfe bytes [title]");
    window.Title = "line\nbreak";
    settings.Foreground = RgbColour(0, 0, 255);
    settings.Background = RgbColour(0, 255, 0);
    const RasterImage original = window.Image;
    ASSERT_NO_THROW(output.OnSaveClicked());
    const int line = window.Image.Height() - original.Height();
    // One line, even with a line break in the title (glyphs from a fallback font may
    // make it a little taller).
    EXPECT_GE(line, HeaderLineHeight("x", Font()));
    // Two lines would reach about twice the height of one, so this bound shows that the title's
    // break did not start a second line.
    EXPECT_LT(line, 2 * HeaderLineHeight("x", Font()));
    bool blue = false;
    for (int x = 0; x < window.Image.Width(); ++x) {
        for (int y = 0; y < line; ++y) {
            const std::uint8_t* p = window.Image.Pixel(x, y);
            // The bytes are blue, green, red. The thresholds leave room for smoothed glyph edges,
            // where text and strip colours mix.
            blue = blue || (p[0] > 200 && p[1] < 100 && p[2] < 100);
        }
    }
    EXPECT_TRUE(blue);
    EXPECT_EQ(window.Image.Pixel(window.Image.Width() - 1, 0)[1], 255);  // the strip's colour
}

}  // namespace
}  // namespace quoralt
