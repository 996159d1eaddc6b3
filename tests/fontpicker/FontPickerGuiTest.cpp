/*
 * Drives a real font picker inside a GTK window with synthetic key and pointer events and checks
 * what the user would see and what the picker stores. With the list open, a move changes the
 * selection and the preview, and closing the list commits it to FontName and to the used entries
 * at the front of the list; with the list closed, a choice reaches FontName at once. The fixture
 * counts the click and change signals so that tests can tell the two apart. Opening and moving
 * windows takes time, so tests pump events until the state they need is there. The drawing tests
 * render single rows into memory and compare pixels.
 */
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/fontpicker/FontListPopup.h"
#include "controls/fontpicker/FontPicker.h"
#include "controls/fontpicker/FontPreviewPopup.h"
#include "tests/fontpicker/SyntheticEvents.h"
#include "tests/fontpicker/TestFonts.h"
#include "tests/support/GuiTestRun.h"

namespace quoralt {
namespace {

// A picker alone in a window at a chosen place on the screen.
class FontPickerGui : public ::testing::Test {
protected:
    // The signals are connected after Loaded, so the counters start at zero whatever loading
    // emits. The wait for mapping matters because the tests send events to the window and measure
    // its place on screen.
    void SetUp() override {
        picker.SetPickerFont(Pango::FontDescription("DejaVu Sans 10"));
        picker.Loaded();
        picker.signal_click().connect([this] { ++clicks; });
        picker.signal_change().connect([this] { ++changes; });
        window.add(picker);
        window.set_default_size(185, 24);
        PlaceWindow(100, 100);
        window.show_all();
        ASSERT_TRUE(PumpUntil([this] { return picker.get_mapped(); }));
    }

    // Some tests end with the list still open and others have closed it already, so CloseUp runs
    // in both states here. The pump lets the closing finish before the members are destroyed.
    void TearDown() override {
        picker.CloseUp();
        Pump();
    }

    // A move is only a request to the windowing system. One pump is enough for the fixture, but a
    // test that depends on the new position must wait until it is reached.
    void PlaceWindow(int x, int y) {
        window.move(x, y);
        Pump();
    }

    Gdk::Rectangle Screen() const {
        auto display = Gdk::Display::get_default();
        auto monitor = display->get_primary_monitor();
        // A display need not name a primary monitor, and then the first one is measured.
        if (!monitor) monitor = display->get_monitor(0);
        Gdk::Rectangle geometry;
        monitor->get_geometry(geometry);
        return geometry;
    }

    // The search skips the used entries but the result still counts from the start of the whole
    // list, so it can be passed to ChooseItem and DrawItem. With two used entries the lowest
    // possible result is 2. A missing entry gives -1, and the result goes stale once a commit
    // changes the used section.
    int IndexOf(const std::string& item) const {
        const auto& items = picker.Items();
        auto found = std::find(items.begin() + picker.UsedCount(), items.end(), item);
        return found == items.end() ? -1 : static_cast<int>(found - items.begin());
    }

    void Key(Gtk::Window& target, guint keyval) { SendKey(target, keyval); }

    bool ListOpen() { return picker.ListWindow().get_mapped(); }
    bool PreviewShown() { return picker.PreviewWindow().get_mapped(); }

    // The window is declared before the picker, so the picker is destroyed first, while its
    // container still exists.
    Gtk::Window window;
    FontPicker picker;
    // Counts signal_click: one for each close of the list that commits and one for each choice in
    // the closed picker, none for SetFontName.
    int clicks = 0;
    // Counts signal_change, which also fires for moves inside the open list that commit nothing.
    int changes = 0;
};

TEST_F(FontPickerGui, MovingThroughTheOpenListChangesThePreviewButNotTheFontName) {
    picker.SetFontName("DejaVu Serif");
    ASSERT_EQ(picker.FontName(), "DejaVu Serif");
    picker.DropDown();
    ASSERT_TRUE(PumpUntil([this] { return ListOpen() && PreviewShown(); }));
    EXPECT_TRUE(picker.ListDropped());
    EXPECT_EQ(picker.PreviewWindow().NameCaption(), "DejaVu Serif");

    const int wingdings = IndexOf("Wingdings=TS");
    ASSERT_GE(wingdings, 0);
    // Starting one row above lets the Down key make the step onto Wingdings. The row above exists
    // because the used entry for DejaVu Serif already takes index 0.
    picker.ChooseItem(wingdings - 1);
    Key(picker.ListWindow(), GDK_KEY_Down);
    ASSERT_EQ(picker.ItemIndex(), wingdings);
    // A symbol font is shown in its own face in the preview.
    EXPECT_EQ(picker.PreviewWindow().SampleFace(), "Wingdings");
    EXPECT_EQ(picker.PreviewWindow().NameCaption(), "Wingdings");
    EXPECT_EQ(picker.PreviewWindow().SampleText(), "AaBbYyZz");
    // The list is still open, so the committed name is the one written before it opened, and no
    // click was signalled.
    EXPECT_EQ(picker.FontName(), "DejaVu Serif");
    EXPECT_EQ(clicks, 0);
    // One change comes from ChooseItem and one from the Down key; the earlier SetFontName adds
    // none.
    EXPECT_EQ(changes, 2);
}

// Escape does not cancel here: it closes the list and keeps the row reached with the keys, just as
// Return does in other tests.
TEST_F(FontPickerGui, ClosingWithEscapeCommitsTheChosenItem) {
    const int serif = IndexOf("DejaVu Serif=TA");
    // Strictly greater than zero, because the test first selects the row before this one.
    ASSERT_GT(serif, 0);
    picker.DropDown();
    ASSERT_TRUE(PumpUntil([this] { return ListOpen(); }));
    picker.ChooseItem(serif - 1);
    Key(picker.ListWindow(), GDK_KEY_Down);
    Key(picker.ListWindow(), GDK_KEY_Escape);

    EXPECT_FALSE(ListOpen());
    EXPECT_FALSE(PreviewShown());
    EXPECT_FALSE(picker.ListDropped());
    EXPECT_FALSE(picker.get_active());
    EXPECT_TRUE(picker.is_focus());
    EXPECT_EQ(picker.FontName(), "DejaVu Serif");
    // The commit puts the font into the used section, which was empty, and the selection follows
    // it there: from its sorted position to index 0.
    EXPECT_EQ(picker.UsedCount(), 1);
    EXPECT_EQ(picker.Items().front(), "DejaVu Serif=TA");
    EXPECT_EQ(picker.ItemIndex(), 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(FontPickerGui, AClickElsewhereClosesAndCommits) {
    const int serif = IndexOf("DejaVu Serif=TA");
    ASSERT_GT(serif, 0);
    picker.DropDown();
    ASSERT_TRUE(PumpUntil([this] { return ListOpen(); }));
    picker.ChooseItem(serif);
    // A press on the picker's own window, left of the list: outside the list.
    const Gdk::Point origin = ScreenOrigin(window);
    // The press is given in screen coordinates, two pixels inside the top left corner of the
    // window.
    SendPress(window, origin.get_x() + 2, origin.get_y() + 2);
    ASSERT_TRUE(PumpUntil([this] { return !ListOpen(); }));
    EXPECT_EQ(picker.FontName(), "DejaVu Serif");
    EXPECT_EQ(picker.Items().front(), "DejaVu Serif=TA");
    EXPECT_EQ(clicks, 1);
}

TEST_F(FontPickerGui, ThePointerHighlightsRowsAndAClickOnOneCommitsIt) {
    picker.DropDown();
    ASSERT_TRUE(PumpUntil([this] { return ListOpen() && PreviewShown(); }));
    Gtk::Widget& rows = picker.ListWindow().RowsArea();
    const int rowHeight = picker.ItemHeight();
    // Half a row is added to hit the middle of a row. With rows 18 pixels high, 2.5 rows is y =
    // 45, inside row 2, which spans 36 to 53.
    SendPointer(rows, GDK_MOTION_NOTIFY, 30, 2.5 * rowHeight);
    ASSERT_EQ(picker.ItemIndex(), 2);
    EXPECT_EQ(picker.PreviewWindow().NameCaption(), ItemFaceName(picker.Items()[2]));
    SendPointer(rows, GDK_MOTION_NOTIFY, 30, 3.5 * rowHeight);
    ASSERT_EQ(picker.ItemIndex(), 3);
    // The entry is copied before the click, because the commit puts it at the front and index 3
    // may then hold another font.
    const std::string item = picker.Items()[3];
    EXPECT_EQ(picker.FontName(), "");
    // The press and the release land on the same row, which makes a full click; the results are
    // checked after both.
    SendPointer(rows, GDK_BUTTON_PRESS, 30, 3.5 * rowHeight);
    SendPointer(rows, GDK_BUTTON_RELEASE, 30, 3.5 * rowHeight);
    EXPECT_FALSE(ListOpen());
    EXPECT_FALSE(PreviewShown());
    EXPECT_EQ(picker.FontName(), ItemFaceName(item));
    EXPECT_EQ(picker.Items().front(), item);
    EXPECT_EQ(clicks, 1);
}

TEST_F(FontPickerGui, TheArrowKeysOfTheClosedPickerChooseWithoutUsedEntries) {
    // Key events go to the window, which hands them to its focused widget, so the picker must have
    // the focus before Up is sent.
    picker.grab_focus();
    picker.ChooseItem(IndexOf("DejaVu Serif=TA"));
    EXPECT_EQ(picker.FontName(), "DejaVu Serif");
    Key(window, GDK_KEY_Up);
    EXPECT_EQ(picker.FontName(), ItemFaceName(picker.Items()[static_cast<std::size_t>(picker.ItemIndex())]));
    // The check above would also hold if Up had done nothing; this one proves that the selection
    // moved.
    EXPECT_NE(picker.FontName(), "DejaVu Serif");
    EXPECT_EQ(picker.UsedCount(), 0);
    // ChooseItem and the Up key each commit at once and signal one click, but neither adds a used
    // entry, since the list was never opened.
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(ListOpen());
}

TEST_F(FontPickerGui, ClosingWithNothingChosenLeavesTheListClosed) {
    ASSERT_EQ(picker.ItemIndex(), -1);
    picker.DropDown();
    ASSERT_TRUE(PumpUntil([this] { return ListOpen(); }));
    picker.CloseUp();
    EXPECT_FALSE(picker.ListDropped());
    EXPECT_EQ(picker.FontName(), "");
    // Closing signals a click even when no row is selected.
    EXPECT_EQ(clicks, 1);
    // A later choice with the keys reaches FontName.
    picker.ChooseItem(2);
    EXPECT_EQ(picker.FontName(), ItemFaceName(picker.Items()[2]));
}

TEST_F(FontPickerGui, WithoutPreviewNoWindowAppearsAndTheListWorks) {
    picker.SetShowPreview(false);
    picker.DropDown();
    ASSERT_TRUE(PumpUntil([this] { return ListOpen(); }));
    // The preview could appear later than the list, so pending events run before its absence is
    // checked.
    Pump();
    // Visibility is tested rather than mapping, so a preview that was told to show but has not
    // reached the screen yet would fail too.
    EXPECT_FALSE(picker.PreviewWindow().get_visible());
    picker.ChooseItem(IndexOf("DejaVu Serif=TA"));
    EXPECT_FALSE(picker.PreviewWindow().get_visible());
    Key(picker.ListWindow(), GDK_KEY_Return);
    EXPECT_FALSE(ListOpen());
    EXPECT_EQ(picker.FontName(), "DejaVu Serif");
    EXPECT_EQ(picker.UsedCount(), 1);
}

TEST_F(FontPickerGui, WritingTheFontNameTakesTheFirstEntryContainingIt) {
    // One write with the name and the number of used entries expected after it. The counts build
    // on the earlier rows, so the order of the cases matters.
    struct Case {
        std::string Text;
        std::string FontName;
        int UsedCount;
    };
    // Each write commits; the cases run in order on one list.
    const std::vector<Case> cases = {
        {"DejaVu Sans", "DejaVu Sans Mono", 1},  // sorts before "DejaVu Sans"
        {"DejaVu Serif", "DejaVu Serif", 2},
        {"DejaVu", "DejaVu Serif", 2},  // the newest used entry comes first
        {"=TS", "Marlett", 3},          // the first symbol font
        {"No such font", "Marlett", 3},
        {"", "Marlett", 3},
    };
    const auto& items = picker.Items();
    auto firstSymbol = std::find_if(items.begin(), items.end(),
                                    [](const std::string& item) { return ItemKindCode(item) == "TS"; });
    // The "=TS" case depends on Marlett being the first symbol font in the list, so this is
    // checked before the writes. That case also shows that the text is matched against the whole
    // entry with its kind code, not just the name.
    ASSERT_NE(firstSymbol, items.end());
    ASSERT_EQ(*firstSymbol, "Marlett=TS");
    for (const Case& write : cases) {
        picker.SetFontName(write.Text);
        EXPECT_EQ(picker.FontName(), write.FontName) << write.Text;
        EXPECT_EQ(picker.UsedCount(), write.UsedCount) << write.Text;
    }
    EXPECT_EQ(clicks, 0);
    // The match ignores case. The kind code right after the name keeps "DejaVu Sans Mono=TA" from
    // matching, although plain "DejaVu Sans" picked that font above.
    picker.RestoreFontName("dejavu sans=TA");
    EXPECT_EQ(picker.FontName(), "DejaVu Sans");
}

// The family Pango draws a text in when asked for the font `name`: what the
// header line will look like, found without fontconfig's matching API.
std::string FamilyThatDraws(const std::string& name) {
    auto layout =
        Pango::Layout::create(Glib::wrap(pango_font_map_create_context(pango_cairo_font_map_get_default())));
    // The size is part of the parsed description, so "Verdana" is asked for as "Verdana 12".
    layout->set_font_description(Pango::FontDescription(name + " 12"));
    layout->set_text("Quoralt - custom header");
    PangoLayoutIter* iter = pango_layout_get_iter(layout->gobj());
    const PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
    std::string family;
    // The first run stands for the whole text. A line without a run has a null pointer here, and
    // the family then stays empty, which the caller checks.
    if (run != nullptr) {
        PangoFontDescription* used = pango_font_describe(run->item->analysis.font);
        // The family string belongs to the description, so it is copied into the result before the
        // description is freed.
        family = pango_font_description_get_family(used);
        pango_font_description_free(used);
    }
    pango_layout_iter_free(iter);
    return family;
}

TEST_F(FontPickerGui, AStoredFontThatIsNotInstalledShowsTheFontThatDrawsIt) {
    ASSERT_EQ(IndexOf("Verdana=TA"), -1) << "this test needs a system without Verdana";
    const std::string drawing = FamilyThatDraws("Verdana");
    ASSERT_FALSE(drawing.empty());
    ASSERT_NE(drawing, "Verdana");

    // Unlike SetFontName, which keeps the previous font when nothing matches, restoring keeps an
    // unmatched name. FontName and ShownFontName can therefore differ, and no row is selected.
    picker.RestoreFontName("Verdana");
    // The stored name stays; the box names the font that draws the header.
    EXPECT_EQ(picker.FontName(), "Verdana");
    EXPECT_EQ(picker.ShownFontName(), drawing);
    EXPECT_EQ(picker.ItemIndex(), -1);
    // Opening and closing the list without a choice keeps both.
    picker.DropDown();
    ASSERT_TRUE(PumpUntil([this] { return ListOpen(); }));
    picker.CloseUp();
    EXPECT_EQ(picker.FontName(), "Verdana");
    EXPECT_EQ(picker.ShownFontName(), drawing);
    // A font the user picks replaces it.
    picker.DropDown();
    ASSERT_TRUE(PumpUntil([this] { return ListOpen(); }));
    picker.ChooseItem(IndexOf("DejaVu Serif=TA"));
    Key(picker.ListWindow(), GDK_KEY_Return);
    ASSERT_TRUE(PumpUntil([this] { return !ListOpen(); }));
    EXPECT_EQ(picker.FontName(), "DejaVu Serif");
    EXPECT_EQ(picker.ShownFontName(), "DejaVu Serif");
}

TEST_F(FontPickerGui, SixChoicesInTheOpenListKeepTheLastFive) {
    const std::vector<std::string> faces = {"DejaVu Sans", "DejaVu Serif", "Marlett",
                                            "Webdings",    "Wingdings",    "DejaVu Sans Mono"};
    for (const std::string& face : faces) {
        picker.DropDown();
        ASSERT_TRUE(PumpUntil([this] { return ListOpen(); }));
        // The index is looked up again in each round because the used section grows and shifts the
        // entries behind it.
        picker.ChooseItem(IndexOf(face + "=" + (face.find("DejaVu") == 0 ? "TA" : "TS")));
        Key(picker.ListWindow(), GDK_KEY_Return);
        ASSERT_FALSE(ListOpen());
    }
    std::vector<std::string> used(picker.Items().begin(), picker.Items().begin() + picker.UsedCount());
    // Newest first: the sixth choice pushes out DejaVu Sans, the first one made.
    EXPECT_EQ(used, (std::vector<std::string>{"DejaVu Sans Mono=TA", "Wingdings=TS", "Webdings=TS",
                                              "Marlett=TS", "DejaVu Serif=TA"}));
    // Choosing a used entry again moves it up without a copy.
    picker.DropDown();
    ASSERT_TRUE(PumpUntil([this] { return ListOpen(); }));
    // Index 3 is Marlett in the order just checked. It moves to the front, the three before it
    // slide down by one, and the count stays at five.
    picker.ChooseItem(3);
    Key(picker.ListWindow(), GDK_KEY_Return);
    used.assign(picker.Items().begin(), picker.Items().begin() + picker.UsedCount());
    EXPECT_EQ(used, (std::vector<std::string>{"Marlett=TS", "DejaVu Sans Mono=TA", "Wingdings=TS",
                                              "Webdings=TS", "DejaVu Serif=TA"}));
}

struct EdgeCase {
    const char* Name;
    bool NearRight;
    bool NearBottom;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PreviewAtScreenEdges : public FontPickerGui, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(PreviewAtScreenEdges, MovesLeftOrUpToStayOnScreen) {
    const Gdk::Rectangle screen = Screen();
    const int width = picker.get_allocated_width();
    const int height = picker.get_allocated_height();
    // The gaps of 20 and 10 pixels are smaller than the preview's 240 by 60, which forces it to
    // the other side. On a screen 1280 wide, a picker 185 wide goes to x = 1075 and the preview to
    // 1075 - 240 = 835.
    PlaceWindow(GetParam().NearRight ? screen.get_width() - width - 20 : 200,
                GetParam().NearBottom ? screen.get_height() - height - 10 : 200);
    // Waits for the move to take effect. Comparing with the middle of the screen is enough to tell
    // the old place from the new one; the exact origin is read afterwards.
    ASSERT_TRUE(PumpUntil([&] {
        const Gdk::Point origin = ScreenOrigin(picker);
        return (origin.get_x() > screen.get_width() / 2) == GetParam().NearRight &&
               (origin.get_y() > screen.get_height() / 2) == GetParam().NearBottom;
    }));
    const Gdk::Point picker0 = ScreenOrigin(picker);

    picker.DropDown();
    ASSERT_TRUE(PumpUntil([this] { return PreviewShown() && ListOpen(); }));
    const Gdk::Point preview = ScreenOrigin(picker.PreviewWindow());
    EXPECT_EQ(preview.get_x(), GetParam().NearRight ? picker0.get_x() - 240 : picker0.get_x() + width);
    EXPECT_EQ(preview.get_y(), GetParam().NearBottom ? picker0.get_y() - 60 : picker0.get_y() + height);
    EXPECT_EQ(picker.PreviewWindow().get_allocated_width(), 240);
    EXPECT_EQ(picker.PreviewWindow().get_allocated_height(), 60);

    // The list itself opens above the picker at the bottom edge.
    const Gdk::Point list = ScreenOrigin(picker.ListWindow());
    EXPECT_EQ(list.get_x(), picker0.get_x());
    if (GetParam().NearBottom) {
        EXPECT_EQ(list.get_y() + picker.ListWindow().get_allocated_height(), picker0.get_y());
    } else {
        EXPECT_EQ(list.get_y(), picker0.get_y() + height);
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, PreviewAtScreenEdges,
                         ::testing::Values(EdgeCase{"Free", false, false}, EdgeCase{"RightEdge", true, false},
                                           EdgeCase{"BottomEdge", false, true},
                                           EdgeCase{"Corner", true, true}),
                         [](const ::testing::TestParamInfo<EdgeCase>& param) {
                             // The name becomes part of the test name, so it must be unique and
                             // use only letters, digits and underscores.
                             return std::string(param.param.Name);
                         });

// Item pictures drawn into an image, to compare pixels.
class ItemDrawing : public FontPickerGui {
protected:
    static constexpr int Width = 200;
    // One row fills the image exactly, so its separator falls on the last pixel row, Height - 1.
    static constexpr int Height = 18;

    // Each call starts from a fresh white image, so two results differ only through the picker's
    // state and the arguments.
    Cairo::RefPtr<Cairo::ImageSurface> Draw(int index, bool inList) {
        auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, Width, Height);
        auto cr = Cairo::Context::create(surface);
        cr->set_source_rgb(1, 1, 1);
        cr->paint();
        picker.DrawItem(cr, index, 0, inList, Gdk::RGBA("black"));
        // Cairo may hold back drawing, so it is flushed before the pixel memory is read directly.
        surface->flush();
        return surface;
    }

    static std::vector<unsigned char> Bytes(const Cairo::RefPtr<Cairo::ImageSurface>& surface) {
        const unsigned char* data = surface->get_data();
        return {data, data + surface->get_stride() * surface->get_height()};
    }

    // Counts pixels that are clearly navy-ish blue (text in the used colour).
    static int BluePixels(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int fromX) {
        int count = 0;
        for (int y = 0; y < surface->get_height(); ++y) {
            const unsigned char* row = surface->get_data() + y * surface->get_stride();
            for (int x = fromX; x < surface->get_width(); ++x) {
                const unsigned char blue = row[4 * x], green = row[4 * x + 1], red = row[4 * x + 2];
                if (blue > red + 40 && blue > green + 40) ++count;
            }
        }
        return count;
    }
};

TEST_F(ItemDrawing, NamesUseTheirOwnFaceExceptSymbolFonts) {
    const int serif = IndexOf("DejaVu Serif=TA");
    const int wingdings = IndexOf("Wingdings=TS");
    ASSERT_GE(serif, 0);
    ASSERT_GE(wingdings, 0);
    const auto serifOwn = Bytes(Draw(serif, true));
    const auto symbolOwn = Bytes(Draw(wingdings, true));
    picker.SetShowPreviewInList(false);
    EXPECT_NE(Bytes(Draw(serif, true)), serifOwn);
    // A symbol font's row looks the same with the setting on or off, since its name is not drawn
    // in its own face.
    EXPECT_EQ(Bytes(Draw(wingdings, true)), symbolOwn);
    // The closed picker's text keeps the picker's face unless asked otherwise.
    picker.SetShowPreviewInList(true);
    EXPECT_NE(Bytes(Draw(serif, false)), serifOwn);
    picker.SetShowPreviewInEdit(true);
    EXPECT_EQ(Bytes(Draw(serif, false)), serifOwn);
}

TEST_F(ItemDrawing, UsedEntriesAreColouredAndUnderlinedWhileTheListIsOpen) {
    picker.SetFontName("DejaVu Serif");
    picker.SetFontName("DejaVu Sans Mono");
    ASSERT_EQ(picker.UsedCount(), 2);
    EXPECT_EQ(BluePixels(Draw(0, true), 20), 0);  // closed: the plain font colour

    picker.DropDown();
    ASSERT_TRUE(PumpUntil([this] { return ListOpen(); }));
    EXPECT_GT(BluePixels(Draw(0, true), 20), 0);
    EXPECT_GT(BluePixels(Draw(1, true), 20), 0);
    EXPECT_EQ(BluePixels(Draw(2, true), 20), 0);

    // The separator: a black bottom row under the last used entry only.
    auto blackBottomRow = [](const Cairo::RefPtr<Cairo::ImageSurface>& surface) {
        const unsigned char* row = surface->get_data() + (Height - 1) * surface->get_stride();
        for (int x = 0; x < Width; ++x) {
            if (row[4 * x] > 40 || row[4 * x + 1] > 40 || row[4 * x + 2] > 40) return false;
        }
        return true;
    };
    EXPECT_FALSE(blackBottomRow(Draw(0, true)));
    EXPECT_TRUE(blackBottomRow(Draw(1, true)));
    EXPECT_FALSE(blackBottomRow(Draw(2, true)));
}

TEST_F(ItemDrawing, TheKindGlyphsDifferAndCanBeLeftOut) {
    const auto ansi = Draw(IndexOf("DejaVu Serif=TA"), true);
    const auto symbol = Draw(IndexOf("Wingdings=TS"), true);
    // Cuts out the leftmost 18 columns, 4 * 18 = 72 bytes of each row, where the glyph is drawn.
    auto glyph = [](const Cairo::RefPtr<Cairo::ImageSurface>& surface) {
        std::vector<unsigned char> pixels;
        for (int y = 0; y < Height; ++y) {
            const unsigned char* row = surface->get_data() + y * surface->get_stride();
            pixels.insert(pixels.end(), row, row + 4 * 18);
        }
        return pixels;
    };
    const std::vector<unsigned char> blank(4 * 18 * Height, 0xFF);
    // The fourth byte of an RGB24 pixel carries no colour, so it is left out of the check.
    auto whiteOnly = [&](const std::vector<unsigned char>& pixels) {
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            if (pixels[i] != 0xFF || pixels[i + 1] != 0xFF || pixels[i + 2] != 0xFF) return false;
        }
        return true;
    };
    EXPECT_FALSE(whiteOnly(glyph(ansi)));
    EXPECT_FALSE(whiteOnly(glyph(symbol)));
    EXPECT_NE(glyph(ansi), glyph(symbol));
    picker.SetShowImagesFontType(false);
    // Without glyphs the name starts at x = 4, so the first three columns stay white.
    const auto plain = Draw(IndexOf("DejaVu Serif=TA"), true);
    for (int y = 0; y < Height; ++y) {
        const unsigned char* row = plain->get_data() + y * plain->get_stride();
        for (int x = 0; x < 3; ++x) EXPECT_EQ(row[4 * x], 0xFF) << x << "," << y;
    }
}

// Runs without the fixture, so the picker has no window. The types are cleared before Loaded so
// that the list comes up empty, and writing, opening and closing must then all leave the selection
// at -1.
TEST(FontPickerEmpty, WithNoAdmittedFontNothingCanBeChosen) {
    FontPicker picker;
    picker.SetFontTypes({});
    picker.Loaded();
    EXPECT_TRUE(picker.Items().empty());
    picker.SetFontName("DejaVu");
    picker.DropDown();
    picker.CloseUp();
    EXPECT_EQ(picker.FontName(), "");
    EXPECT_EQ(picker.ItemIndex(), -1);
    EXPECT_FALSE(picker.ListDropped());
}

}  // namespace
}  // namespace quoralt

int main(int argc, char** argv) {
    // The test fonts must be known before GTK and Pango start.
    return quoralt::testing::RunGuiTests(argc, argv, [] {
        // The tests look up Marlett, Webdings and Wingdings by name, so the run depends on these
        // fonts being found.
        if (quoralt::AddTestFonts()) {
            return true;
        }
        std::fprintf(stderr, "%s is missing: install fonts-wine\n", quoralt::SymbolFontFolder);
        return false;
    });
}
