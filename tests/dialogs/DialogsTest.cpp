// The settings dialog and the About box in a real display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>

#include "app/dialogs/AboutDialog.h"
#include "app/dialogs/SettingsDialog.h"
#include "base/Version.h"
#include "tests/support/AboutDialogProbe.h"
#include "tests/support/GuiPump.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/SettingsDialogProbe.h"

namespace quoralt {
namespace {

using testing::Probe;
using testing::PumpEvents;
using testing::ScriptedPrompts;

// Stands in for the program behind the dialog. Tests set Selection, Open and Values before the
// dialog is shown and read the counters afterwards, so no page, capture or PDF document is needed.
class FakeHost : public SettingsDialogHost {
public:
    std::optional<PixelRect> Selection;
    bool Open = false;
    int ClosedPdf = 0;
    int RuleApplied = 0;

    std::optional<PixelRect> CurrentSelection() override { return Selection; }
    bool PdfOpen() override { return Open; }
    // Clears Open as well as counting, so a later PdfOpen() answers no, as it would after a real
    // close.
    void ClosePdfForSettings() override {
        ++ClosedPdf;
        Open = false;
    }
    void ApplyAvailabilityRule() override { ++RuleApplied; }
    // The program's settings as the dialog is shown them and hands them back.
    Settings Values;
    int Accepted = 0;
    Settings CurrentSettings() override { return Values; }
    // Keeps the values it is handed, so a second ShowSettings in the same test starts from what
    // the first one accepted.
    void AcceptSettings(const Settings& values) override {
        Values = values;
        ++Accepted;
    }
};

// Runs `whileShown` once the modal dialog is up; it must close the dialog.
void WhenShown(Gtk::Dialog& dialog, std::function<void()> whileShown) {
    // The timer fires from the main loop that the modal dialog runs, so WhenShown has to be called
    // before the call that shows the dialog and blocks. Returning true keeps the timer for another
    // look 10 ms later; returning false removes it, so whileShown runs once. The function is
    // captured by copy because WhenShown has returned by then; the dialog is captured by reference
    // and must outlive the timer.
    Glib::signal_timeout().connect(
        [&dialog, whileShown] {
            if (!dialog.get_visible()) return true;  // not yet up: look again
            whileShown();
            return false;
        },
        10);
}

// Prompts and Host are declared before Dialog because the dialog is constructed from them. Members
// are destroyed in reverse order, so the dialog also goes before the two objects it was given.
class SettingsDialogTest : public ::testing::Test {
protected:
    ScriptedPrompts Prompts;
    FakeHost Host;
    SettingsDialog Dialog{Prompts, Host};
};

TEST_F(SettingsDialogTest, ClosingRewritesTheFontSizeAsAWholeNumber) {
    // Text that is no number, the empty text and a number too large for 32 bits fall back to 12. A
    // leading zero or space is dropped, a minus sign is kept, and "$E" is read as hexadecimal,
    // giving 14.
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "12"}, {"014", "14"},         {"", "12"}, {" 8", "8"}, {"-3", "-3"},
        {"$E", "14"},  {"99999999999", "12"},
    };
    // Alternates the two ways of closing, so "abc" goes through OK, "014" through the close box,
    // "" through OK again, and so on down the table.
    bool viaOk = true;
    for (const auto& [typed, shown] : cases) {
        Probe(Dialog).FontSizeCombo().get_entry()->set_text(typed);
        // Emits the response directly, without showing the dialog, so no modal loop runs and no
        // timer is needed to close it.
        Dialog.response(viaOk ? Gtk::RESPONSE_OK : Gtk::RESPONSE_DELETE_EVENT);
        EXPECT_EQ(FontSizeText(Probe(Dialog).FontSizeCombo()), shown) << '"' << typed << '"';
        viaOk = !viaOk;
    }
}

TEST_F(SettingsDialogTest, OpensOnItsFirstPageAndAppliesTheRuleAfterClosing) {
    // The first round closes with the OK button, the second with the title bar's close box. Both
    // must have the same effect.
    for (bool closeBox : {false, true}) {
        // Leaves the last page in front, so a 0 seen later proves that ShowSettings itself went
        // back to the first page.
        Probe(Dialog).Pages().set_current_page(2);
        // Set again in the second round because the first one handed back the rewritten "14".
        Host.Values.FontSize = "014";
        int pageWhenShown = -1;
        WhenShown(Dialog, [&] {
            pageWhenShown = Probe(Dialog).Pages().get_current_page();
            EXPECT_EQ(Host.RuleApplied, closeBox ? 1 : 0);  // not before it closes
            if (closeBox) {
                Dialog.close();  // as the title bar's close box does
            } else {
                Probe(Dialog).OkButton().clicked();
            }
        });
        Dialog.ShowSettings();
        // A value of -1 would mean that the callback never ran.
        EXPECT_EQ(pageWhenShown, 0);
        EXPECT_FALSE(Dialog.get_visible());
        EXPECT_EQ(FontSizeText(Probe(Dialog).FontSizeCombo()), "14");
        EXPECT_EQ(Host.Values.FontSize, "14");
    }
    EXPECT_EQ(Host.RuleApplied, 2);
    // Two acceptances for two rounds: the close box hands the values back just as OK does and does
    // not discard them.
    EXPECT_EQ(Host.Accepted, 2);
    EXPECT_TRUE(Prompts.Questions.empty());
}

TEST_F(SettingsDialogTest, ShowsACopyOfTheProgramsSettingsAndHandsTheEditedCopyBack) {
    Host.Values.Format = OutputFormat::Jpg;
    Host.Values.Path = "/shown/";
    Host.Values.Quality = 33;
    // Whatever the controls held before is replaced by what the program holds.
    Probe(Dialog).PathEntry().set_text("/stale/");
    bool jpgShown = false;
    std::string pathShown;
    // Reads what the dialog shows before typing over it, so the checks below can tell the values
    // passed in from the value edited.
    WhenShown(Dialog, [&] {
        jpgShown = Probe(Dialog).JpgRadio().get_active();
        pathShown = Probe(Dialog).PathEntry().get_text();
        Probe(Dialog).PathEntry().set_text("/edited/");
        Probe(Dialog).OkButton().clicked();
    });
    Dialog.ShowSettings();
    EXPECT_TRUE(jpgShown);
    EXPECT_EQ(pathShown, "/shown/");
    EXPECT_EQ(Host.Accepted, 1);
    EXPECT_EQ(Host.Values.Path, "/edited/");
    // Format and Quality were not touched in the dialog, so they must survive the trip through the
    // controls and back.
    EXPECT_EQ(Host.Values.Format, OutputFormat::Jpg);
    EXPECT_EQ(Host.Values.Quality, 33);
}

TEST_F(SettingsDialogTest, OpenPdfDocumentIsQuestionedFirst) {
    const std::string question =
        "PDF file is open. Do you want to close the file in order to go to properties?";
    // No: the document stays open and no dialog appears.
    Host.Open = true;
    Prompts.YesNoAnswers = {false};
    bool shown = false;
    // The callback stores the visibility in shown and returns its opposite: it looks every 5 ms
    // until it has seen the dialog once, then stops. Unlike WhenShown it does nothing to the
    // dialog, since none is expected here.
    auto watch = Glib::signal_timeout().connect([&] { return !(shown = Dialog.get_visible()); }, 5);
    Dialog.ShowSettings();
    // Handles what ShowSettings may have left queued, so that a dialog appearing late would still
    // be noticed.
    for (int i = 0; i < 5; ++i) PumpEvents();
    // The watch is still running because it never saw the dialog. Left connected, it would set
    // shown during the second half, where the dialog does appear.
    watch.disconnect();
    EXPECT_FALSE(shown);
    EXPECT_EQ(Prompts.Questions, std::vector<std::string>{question});
    EXPECT_TRUE(Host.Open);
    EXPECT_EQ(Host.ClosedPdf, 0);
    EXPECT_EQ(Host.RuleApplied, 0);

    // Yes: the document is closed before the dialog shows.
    Prompts.YesNoAnswers = {true};
    int closedWhenShown = -1;
    WhenShown(Dialog, [&] {
        // Read while the dialog is up, because a count taken after ShowSettings could not tell
        // whether the document was closed before or after.
        closedWhenShown = Host.ClosedPdf;
        Probe(Dialog).OkButton().clicked();
    });
    Dialog.ShowSettings();
    EXPECT_EQ(closedWhenShown, 1);
    EXPECT_FALSE(Host.Open);
    // One, not two: the refused attempt did not apply the rule.
    EXPECT_EQ(Host.RuleApplied, 1);
    EXPECT_EQ(Prompts.Questions.size(), 2u);
}

TEST_F(SettingsDialogTest, GetCurrentCopiesTheSelectionAndSwitchesOnAutomaticSelection) {
    // Calls the handler directly, while the second attempt below goes through the button and so
    // also checks that the button is connected to it.
    Dialog.OnGetCurrentClicked();  // no selection yet
    EXPECT_EQ(Prompts.Notices, std::vector<std::string>{"No selection active."});
    // Without a selection there is a notice and nothing else: the radio group and the fields stay
    // as they were.
    EXPECT_TRUE(Probe(Dialog).ManualSelectionRadio().get_active());
    EXPECT_EQ(SpinValue(Probe(Dialog).SelectionLeftSpin()), 0);

    // Four different numbers, so that two fields swapped by mistake would show up in the checks
    // below.
    Host.Selection = PixelRect{30, 40, 500, 900};
    Probe(Dialog).GetCurrentButton().clicked();
    EXPECT_EQ(SpinValue(Probe(Dialog).SelectionLeftSpin()), 30);
    EXPECT_EQ(SpinValue(Probe(Dialog).SelectionTopSpin()), 40);
    EXPECT_EQ(SpinValue(Probe(Dialog).SelectionWidthSpin()), 500);
    EXPECT_EQ(SpinValue(Probe(Dialog).SelectionHeightSpin()), 900);
    EXPECT_TRUE(Probe(Dialog).AutoSelectRadio().get_active());
    EXPECT_FALSE(Probe(Dialog).ManualSelectionRadio().get_active());
    // Still the one notice from the first attempt; a successful copy is silent.
    EXPECT_EQ(Prompts.Notices.size(), 1u);
}

TEST_F(SettingsDialogTest, SpinFieldTextThatIsNoNumberCountsAsZero) {
    // Setting the text does not yet make the spin button take it as its value, so these checks
    // depend on SpinValue reading the typed text. The whole text has to be a number: "12x" gives
    // 0, not 12.
    Probe(Dialog).SelectionLeftSpin().set_text("12x");
    EXPECT_EQ(SpinValue(Probe(Dialog).SelectionLeftSpin()), 0);
    Probe(Dialog).DownloadTimeoutSpin().set_text("70000");
    // A number outside the field's range is brought to the nearest limit, here the upper one,
    // 65535.
    EXPECT_EQ(SpinValue(Probe(Dialog).DownloadTimeoutSpin()), 65535);
    Probe(Dialog).SelectionTopSpin().set_text("-2000000000");
    // Far below zero but within this field's range, so it comes back unchanged.
    EXPECT_EQ(SpinValue(Probe(Dialog).SelectionTopSpin()), -2000000000);
}

TEST_F(SettingsDialogTest, BrowseStartsAtThePathAndTakesOnlyAConfirmedFolder) {
    Probe(Dialog).PathEntry().set_text("/srv/start/");
    // The first click gets a folder, the second a cancel.
    Prompts.FolderAnswers = {std::string("/data/shots"), std::nullopt};
    Probe(Dialog).BrowseButton().clicked();
    EXPECT_EQ(Probe(Dialog).PathEntry().get_text(), "/data/shots");
    Probe(Dialog).BrowseButton().clicked();
    // The cancelled dialog leaves the earlier choice in place instead of emptying the field.
    EXPECT_EQ(Probe(Dialog).PathEntry().get_text(), "/data/shots");
    // Each dialog starts at what the field held at that moment, so the second one starts at the
    // folder chosen in the first.
    EXPECT_EQ(Prompts.FolderStarts, (std::vector<std::string>{"/srv/start/", "/data/shots"}));
}

TEST_F(SettingsDialogTest, ControlsHaveTheirCaptionsRangesAndChoices) {
    EXPECT_EQ(Dialog.get_title(), "Settings");
    EXPECT_EQ(Probe(Dialog).Pages().get_n_pages(), 3);
    EXPECT_EQ(Probe(Dialog).Pages().get_tab_label_text(Probe(Dialog).OutputPage()), "Outputfile settings");
    EXPECT_EQ(Probe(Dialog).PdfRadio().get_label(), "PDF (Many pages to one file)");
    EXPECT_EQ(Probe(Dialog).GetCurrentButton().get_label(), "Get current");
    double lower = 0, upper = 0;
    Probe(Dialog).DownloadTimeoutSpin().get_range(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 65535);
    // Beyond the end of the scale on purpose: the position stops at 100.
    Probe(Dialog).QualityScale().set_value(500);
    EXPECT_EQ(TrackBarPosition(Probe(Dialog).QualityScale()), 100);
    EXPECT_EQ(Probe(Dialog).PaperSizeCombo().get_active_text(), "Corresponding to capture size");
    EXPECT_EQ(Probe(Dialog).PaperSizeCombo().get_model()->children().size(), 5u);
    EXPECT_EQ(Probe(Dialog).FontSizeCombo().get_model()->children().size(), 12u);
    // On by default, and on the Advanced page.
    EXPECT_EQ(Probe(Dialog).PreloadCheck().get_label(), "Load the whole page before capturing");
    EXPECT_TRUE(Probe(Dialog).PreloadCheck().get_active());
    EXPECT_TRUE(Probe(Dialog).PreloadCheck().is_ancestor(Probe(Dialog).AdvancedPage()));
    // These three start switched on like the preload box and sit on the same page.
    for (Gtk::CheckButton* check : {&Probe(Dialog).CookiePopupsCheck(), &Probe(Dialog).BlockAdsCheck(),
                                    &Probe(Dialog).PdfTextCheck()}) {
        EXPECT_TRUE(check->get_active());
        EXPECT_TRUE(check->is_ancestor(Probe(Dialog).AdvancedPage()));
    }
    EXPECT_EQ(Probe(Dialog).CookiePopupsCheck().get_label(), "Answer cookie pop-ups (reject all)");
    EXPECT_EQ(Probe(Dialog).BlockAdsCheck().get_label(), "Block ads");
    EXPECT_EQ(Probe(Dialog).PdfTextCheck().get_label(), "Searchable PDF (text, links and bookmarks)");
    Probe(Dialog).PdfTextCheck().set_active(false);
    // Take() reads the controls as they stand, so the dialog need not be shown or closed to see
    // the effect of a change.
    EXPECT_FALSE(Dialog.Take().PdfText);
    // One member of a group on switches the others off.
    Probe(Dialog).GifRadio().set_active(true);
    EXPECT_FALSE(Probe(Dialog).PdfRadio().get_active());
    // File naming is a group of its own: switching to GIF above has not disturbed it.
    EXPECT_TRUE(Probe(Dialog).AutomaticNamesRadio().get_active() &&
                !Probe(Dialog).ManualNamesRadio().get_active());
    Probe(Dialog).PngRadio().set_active(true);
    EXPECT_FALSE(Probe(Dialog).GifRadio().get_active());
    EXPECT_EQ(Dialog.Take().Format, OutputFormat::Png);
    Probe(Dialog).WebpRadio().set_active(true);
    EXPECT_FALSE(Probe(Dialog).PngRadio().get_active());
    EXPECT_EQ(Dialog.Take().Format, OutputFormat::Webp);
    EXPECT_TRUE(Probe(Dialog).WebpRadio().get_parent() == Probe(Dialog).PngRadio().get_parent());
    // Long pages: fit on one sheet unless told otherwise.
    EXPECT_EQ(Probe(Dialog).LongPagesCombo().get_active_text(), "fit on one sheet");
    // The setting holds the row number of the choice: 0 for one sheet, 1 for further sheets.
    EXPECT_EQ(Dialog.Take().LongPages, 0);
    Probe(Dialog).LongPagesCombo().set_active(1);
    EXPECT_EQ(Probe(Dialog).LongPagesCombo().get_active_text(), "continue on further sheets");
    EXPECT_EQ(Dialog.Take().LongPages, 1);
}

TEST(ColorBoxTest, CustomEntryTakesTheChosenColourAndKeepsTheOldOneOnCancel) {
    ColorBox box;
    // The chooser below captures this by reference, so changing it between steps changes the next
    // reply; an empty value plays the cancelled dialog.
    std::optional<Colour> answer = RgbColour(1, 2, 3);
    int asked = 0;
    std::vector<Colour> starts;  // the chooser starts at the colour chosen so far
    // Replaces the real colour dialog, counting the calls and noting the start colour of each one.
    box.AskColour = [&](Gtk::Window*, Colour start) {
        ++asked;
        starts.push_back(start);
        return answer;
    };
    // Selecting a colour from code must not open the chooser; the count and the start colours
    // checked below would show an extra call.
    box.SetSelected(clWhite);
    EXPECT_EQ(box.get_active_row_number(), 16);  // Custom, then the colours in order
    box.set_active(0);
    // Runs the pending events before the result is read, so the question has been asked and
    // answered by then.
    PumpEvents();
    EXPECT_EQ(box.Selected(), RgbColour(1, 2, 3));

    answer.reset();
    box.set_active(3);  // Green
    EXPECT_EQ(box.Selected(), clGreen);
    box.set_active(0);
    PumpEvents();
    // The chooser was opened a second time, but the cancel leaves green selected and moves the box
    // from the custom row back to row 3.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(box.Selected(), clGreen);
    EXPECT_EQ(box.get_active_row_number(), 3);

    // Closing the open list on the custom entry asks again.
    Gtk::Window window;
    // The list can be opened only while the box is in a window on the screen.
    window.add(box);
    window.show_all();
    answer = RgbColour(9, 9, 9);
    box.set_active(0);
    PumpEvents();
    EXPECT_EQ(asked, 3);
    // The custom row is already active, so opening and closing the list changes no row. The
    // question must come from the closing itself, which lets the user pick another custom colour.
    box.popup();
    PumpEvents();
    box.popdown();
    PumpEvents();
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(box.Selected(), RgbColour(9, 9, 9));
    // White came from SetSelected. Green appears twice because the cancelled question left it
    // selected for the third one. The fourth starts at the colour the third returned.
    EXPECT_EQ(starts, (std::vector<Colour>{clWhite, clGreen, clGreen, RgbColour(9, 9, 9)}));
    window.remove();

    box.SetSelected(0xFF00000Fu);  // a system colour from the store stays as it is
    // Row 0 also stands for a colour that has no row of its own, while Selected() still returns
    // the full value.
    EXPECT_EQ(box.get_active_row_number(), 0);
    EXPECT_EQ(box.Selected(), 0xFF00000Fu);
}

TEST(AboutBoxTest, ShowsTheVersionTextOpensTheWebSiteAndCloses) {
    AboutDialog about;
    std::vector<std::string> opened;
    // Records the address instead of starting a browser.
    about.SetAddressOpener([&](Gtk::Window&, const std::string& address) { opened.push_back(address); });
    std::string shownVersion;
    // ShowAbout blocks until the box is closed, so the label is read and both buttons are pressed
    // from inside its loop; the last click ends it.
    WhenShown(about, [&] {
        shownVersion = Probe(about).VersionLabel().get_text();
        Probe(about).WebSiteButton().clicked();
        Probe(about).CloseButton().clicked();
    });
    about.ShowAbout(VersionText);
    EXPECT_EQ(shownVersion, VersionText);
    EXPECT_EQ(opened, std::vector<std::string>{MakerWebSite()});
    EXPECT_FALSE(about.get_visible());
    EXPECT_EQ(about.get_title(), "About");

    // The desktop failing to open the address changes nothing.
    about.SetAddressOpener([](Gtk::Window&, const std::string&) { throw std::runtime_error("no browser"); });
    EXPECT_NO_THROW(Probe(about).WebSiteButton().clicked());
}

// Lets the window draw itself.
void Settle() {
    for (int i = 0; i < 15; ++i) {
        PumpEvents();
        g_usleep(20000);
    }
}

// Saves the window's pixels; returns how many different colours they hold.
size_t SaveWindowPicture(Gtk::Window& window, const std::string& file) {
    const int width = window.get_allocated_width();
    const int height = window.get_allocated_height();
    auto pixbuf = Gdk::Pixbuf::create(window.get_window(), 0, 0, width, height);
    // Without a readable picture the count is 0, which the caller treats like a window not yet
    // drawn.
    if (!pixbuf) return 0;
    pixbuf->save(file, "png");
    std::set<uint32_t> colours;
    const guint8* pixels = pixbuf->get_pixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are addressed by the rowstride because they may be padded beyond width times
            // channels. The channel count covers pictures with and without alpha.
            const guint8* p = pixels + y * pixbuf->get_rowstride() + x * pixbuf->get_n_channels();
            // Packs red, green and blue into one number, so 255, 128, 0 becomes 0xFF8000. A fourth
            // channel is ignored.
            colours.insert(static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
        }
    }
    return colours.size();
}

// The same, once the window has been drawn: a busy machine may take a while to map
// and paint it. Gives up after a few seconds with what it has.
size_t SaveDrawnWindowPicture(Gtk::Window& window, const std::string& file) {
    size_t colours = 0;
    // More than 20 colours counts as drawn, since a blank window holds very few. The limit matches
    // the 20u the tests check against. Each attempt overwrites the file, so the last picture is
    // the one kept.
    for (int attempt = 0; attempt < 20 && colours <= 20; ++attempt) {
        Settle();
        colours = SaveWindowPicture(window, file);
    }
    return colours;
}

TEST(Screenshots, EverySettingsPageAndTheAboutBox) {
    // The variable lets a run keep its pictures in a chosen folder; otherwise they go to the test
    // framework's temporary one.
    const char* wanted = std::getenv("QUORALT_SHOTS_DIR");
    const std::string folder = wanted != nullptr ? wanted : ::testing::TempDir();
    std::filesystem::create_directories(folder);

    ScriptedPrompts prompts;
    FakeHost host;
    SettingsDialog settingsDialog(prompts, host);
    Probe(settingsDialog).FontPicker().SetFontName("DejaVu Sans");
    // Plain show() returns at once, whereas ShowSettings would block until the dialog is closed.
    settingsDialog.show();
    // Pages count from 0, the file names from 1.
    for (int page = 0; page < 3; ++page) {
        Probe(settingsDialog).Pages().set_current_page(page);
        const std::string file = folder + "/settings-page" + std::to_string(page + 1) + ".png";
        EXPECT_GT(SaveDrawnWindowPicture(settingsDialog, file), 20u) << file;
    }
    // The open colour list is a window of its own: take the screen.
    Probe(settingsDialog).ForegroundColorBox().popup();
    // The list needs time to open and paint before the screen is copied.
    Settle();
    auto root = Gdk::Screen::get_default()->get_root_window();
    auto screen = Gdk::Pixbuf::create(root, 0, 0, root->get_width(), root->get_height());
    // Stops the test here, because the next line uses the picture.
    ASSERT_TRUE(screen);
    screen->save(folder + "/settings-colour-list.png", "png");
    Probe(settingsDialog).ForegroundColorBox().popdown();
    settingsDialog.hide();

    AboutDialog about;
    // Set by hand, since ShowAbout, which normally fills the label, would block.
    Probe(about).VersionLabel().set_text(VersionText);
    about.show();
    EXPECT_GT(SaveDrawnWindowPicture(about, folder + "/about.png"), 20u);
    about.hide();
}

}  // namespace
}  // namespace quoralt
