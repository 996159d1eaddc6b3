// The settings load and save through the real store file, with the real
// settings dialog holding the values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/dialogs/SettingsDialog.h"
#include "app/settings/ProgramFolders.h"
#include "app/settings/RegistryStore.h"
#include "app/settings/SettingsTable.h"
#include "base/Error.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/SettingsDialogProbe.h"

namespace quoralt {
namespace {

using testing::Probe;
using testing::ScriptedPrompts;

namespace fs = std::filesystem;

// Answers the dialog as a program with no page selection and no open PDF, and ignores every
// request to act. What the tests see therefore comes from the store and the dialog's controls
// alone.
class NoHost : public SettingsDialogHost {
public:
    std::optional<PixelRect> CurrentSelection() override { return std::nullopt; }
    bool PdfOpen() override { return false; }
    void ClosePdfForSettings() override {}
    void ApplyAvailabilityRule() override {}
    Settings CurrentSettings() override { return {}; }
    void AcceptSettings(const Settings&) override {}
};

using StoredValues = std::vector<std::pair<std::string, std::string>>;  // name, export data

// Every value stored, none at its default.
const StoredValues kCustomStore = {
    {"Manually", "dword:00000001"},
    {"ManSelection", "dword:00000000"},
    {"AutoSelect", "dword:00000001"},
    {"SelX1", "dword:0000000b"},
    {"SelY1", "dword:00000016"},
    {"SelX2", "dword:0000014d"},
    {"SelY2", "dword:000001bc"},
    {"Path", "\"/srv/out/\""},
    {"PDF", "dword:00000000"},
    {"JPG", "dword:00000001"},
    {"BMP", "dword:00000000"},
    {"GIF", "dword:00000000"},
    {"Automatically", "dword:00000000"},
    {"Quality", "dword:0000001e"},
    {"Header", "\"[title] at [time]\""},
    {"FontName", "\"DejaVu Serif=TA\""},
    {"FontSize", "\"18\""},
    {"ForegroundColor", "\"clNavy\""},
    {"BackgroundColor", "\"clYellow\""},
    {"PDFPaperSize", "dword:00000002"},
    {"DownloadTimeout", "dword:0000002d"},
    {"Preload", "dword:00000000"},
    {"CookiePopups", "dword:00000000"},
    {"BlockAds", "dword:00000000"},
    {"MaxWidth", "dword:00004e20"},
    {"MaxHeight", "dword:00001388"},
    {"Sandbox", "dword:00000000"},
    {"PdfText", "dword:00000000"},
};

// The same values as kCustomStore in decoded form, for instance SelX2 0x14d = 333, SelY2 0x1bc =
// 444 and MaxWidth 0x4e20 = 20000. The two must be changed together, because the load tests
// compare one with the other. LongPages is not set here and is also absent from kCustomStore, so
// both sides stay at its default.
Settings CustomSettings() {
    Settings values;
    values.Manually = true;
    values.ManSelection = false;
    values.AutoSelect = true;
    values.SelX1 = 11;
    values.SelY1 = 22;
    values.SelX2 = 333;
    values.SelY2 = 444;
    values.Path = "/srv/out/";
    // One field stands for all the stored format flags: of PDF, JPG, BMP and GIF only JPG is 1 in
    // kCustomStore.
    values.Format = OutputFormat::Jpg;
    values.Automatically = false;
    values.Quality = 30;
    values.Header = "[title] at [time]";
    // The stored text is "DejaVu Serif=TA"; the load must drop the part from the equals sign on.
    // The case FontNameWithoutKind shows that a name without that part loads the same.
    values.FontName = "DejaVu Serif";
    values.FontSize = "18";
    values.ForegroundColor = clNavy;
    values.BackgroundColor = clYellow;
    values.PDFPaperSize = 2;
    values.DownloadTimeout = 45;
    values.Preload = false;
    values.CookiePopups = false;
    values.BlockAds = false;
    values.MaxWidth = 20000;
    values.MaxHeight = 5000;
    values.Sandbox = false;
    values.PdfText = false;
    return values;
}

// Builds a complete store text: signature line, blank line, key line, then one line for each value
// in the order given. The data is inserted as it stands, so a text value must bring its own
// quotes, and broken data can be passed on purpose.
std::string StoreText(const StoredValues& values) {
    std::string text = "Windows Registry Editor Version 5.00\n\n[" + std::string(kSettingsKeyPath) + "]\n";
    for (const auto& [name, data] : values) text += "\"" + name + "\"=" + data + "\n";
    return text;
}

void ExpectSameSettings(const Settings& actual, const Settings& expected) {
    for (const SettingRow& row : SettingsTable()) {
        // Field holds one of several pointer-to-member types, so the visit picks the right
        // comparison for each row. Going through the table means that a setting added there is
        // compared without a change here. The format field is compared once for each of its rows,
        // so one wrong format is reported under several names.
        std::visit([&](auto member) { EXPECT_EQ(actual.*member, expected.*member) << row.Name; }, row.Field);
    }
}

// Gives each test an empty store folder and a fresh dialog. NewStart and TearDown delete the whole
// folder that holds File, so nothing that must survive a test run may lie in it.
class SettingsStoreTest : public ::testing::Test {
protected:
    // File has to be known before NewStart, which deletes its folder, and the dialog has to exist
    // before its font picker can be asked.
    void SetUp() override {
        File = SettingsStoreFile();
        NewStart();
        Defaults = DefaultSettings();
        // The picker decides which name it holds after being given "Verdana", so the expected
        // default is read back from it instead of being written here as a fixed name.
        Defaults.FontName = Probe(*Dialog).FontPicker().FontName();
    }
    // A program start: no store file yet, a new dialog, "Verdana" given to the
    // font picker as before the load.
    void NewStart() {
        // Without this reset the new dialog would be constructed while the old one was still
        // alive, since the assignment below builds its right side first.
        Dialog.reset();
        fs::remove_all(fs::path(File).parent_path());
        Dialog = std::make_unique<SettingsDialog>(Prompts, Host);
        Probe(*Dialog).FontPicker().RestoreFontName("Verdana");
    }
    void TearDown() override {
        Dialog.reset();
        fs::remove_all(fs::path(File).parent_path());
    }

    // Puts bytes in the store file exactly as given, zero bytes included. The folder is created
    // first because NewStart has removed it and a stream creates no folders.
    void WriteFile(const std::string& bytes) {
        fs::create_directories(fs::path(File).parent_path());
        std::ofstream(File, std::ios::binary | std::ios::trunc) << bytes;
    }
    // A store that gives no content reads as "<missing>", which equals no store text, so a
    // comparison then fails with a message that shows the cause.
    std::string ReadFile() const {
        bool missing = false;
        return ReadWholeFile(File, missing).value_or("<missing>");
    }

    std::string File;
    ScriptedPrompts Prompts;
    NoHost Host;
    // Declared after Prompts and Host, with which it is constructed, so it is destroyed before
    // them.
    std::unique_ptr<SettingsDialog> Dialog;
    Settings Defaults;
};

// With no file present the load must leave the defaults in the controls, and the save must then
// write all 31 values. The whole text is compared, so a change of order, name or number format
// fails the test. The hex data are the defaults: Quality 0x4b = 75, MaxWidth 0x7fff = 32767 and
// MaxHeight 0x3d090 = 250000.
TEST_F(SettingsStoreTest, FirstStartWritesAllDefaultsInSaveOrder) {
    LoadSettings(*Dialog);
    ExpectSameSettings(Dialog->Take(), Defaults);
    EXPECT_EQ(Probe(*Dialog).PathEntry().get_text(), DefaultOutputFolder());
    SaveSettings(*Dialog);
    EXPECT_EQ(ReadFile(), StoreText({
                              {"ManSelection", "dword:00000001"},
                              {"AutoSelect", "dword:00000000"},
                              {"SelX1", "dword:00000000"},
                              {"SelY1", "dword:00000000"},
                              {"SelX2", "dword:00000000"},
                              {"SelY2", "dword:00000000"},
                              {"Path", "\"" + DefaultOutputFolder() + "\""},
                              {"PDF", "dword:00000001"},
                              {"JPG", "dword:00000000"},
                              {"BMP", "dword:00000000"},
                              {"GIF", "dword:00000000"},
                              {"Automatically", "dword:00000001"},
                              {"Manually", "dword:00000000"},
                              {"Quality", "dword:0000004b"},
                              {"PDFPaperSize", "dword:00000000"},
                              {"DownloadTimeout", "dword:00000000"},
                              {"Header", "\"\""},
                              {"FontName", "\"" + Defaults.FontName + "\""},
                              {"FontSize", "\"12\""},
                              {"Preload", "dword:00000001"},
                              {"PNG", "dword:00000000"},
                              {"LongPages", "dword:00000000"},
                              {"CookiePopups", "dword:00000001"},
                              {"BlockAds", "dword:00000001"},
                              {"WebP", "dword:00000000"},
                              {"MaxWidth", "dword:00007fff"},
                              {"MaxHeight", "dword:0003d090"},
                              {"Sandbox", "dword:00000001"},
                              {"PdfText", "dword:00000001"},
                              {"ForegroundColor", "\"clBlack\""},
                              {"BackgroundColor", "\"clWhite\""},
                          }));
}

// Goes from a hand-written file to the controls, back to the file, and into a second dialog. The
// first comparison checks the load, and the second shows that the save lost nothing.
TEST_F(SettingsStoreTest, SavedValuesLoadBackUnchanged) {
    WriteFile(StoreText(kCustomStore));
    LoadSettings(*Dialog);
    ExpectSameSettings(Dialog->Take(), CustomSettings());
    SaveSettings(*Dialog);

    // A dialog of its own starts with none of the custom values, so they can reach it only through
    // the file just saved.
    SettingsDialog second(Prompts, Host);
    Probe(second).FontPicker().RestoreFontName("Verdana");
    LoadSettings(second);
    ExpectSameSettings(second.Take(), CustomSettings());
}

// One stored value changed (or removed with an empty data text), and what the
// controls then hold, starting from the custom settings.
struct LoadCase {
    const char* Name;
    // A change replaces the stored value of that name, or adds it when kCustomStore lacks it, as
    // with PNG, LongPages and WebP.
    StoredValues Changes;
    // Receives the custom settings and turns them into what the load should give. It is null where
    // the change should make no difference.
    std::function<void(Settings& expected, const Settings& defaults)> Adjust;
};

// Every field from `first` on (in load order) keeps its default. The format is one field
// of six stored values: it keeps what was read unless the first of them was not.
std::function<void(Settings&, const Settings&)> UnreadFrom(SettingId first) {
    return [first](Settings& expected, const Settings& defaults) {
        for (const SettingRow& row : SettingsTable()) {
            // A row whose Choice is None has a field to itself and goes back to its default.
            // Format rows do so only when PDF, the first of them, was not reached. With `first` at
            // Quality the format stays Jpg; without this test the later PNG row would reset it
            // although JPG had been read.
            if (row.Id >= first && (row.Choice == OutputFormat::None || first <= SettingId::PDF))
                std::visit([&](auto member) { expected.*member = defaults.*member; }, row.Field);
        }
    };
}

// For a case in which a single field differs from the custom settings. Field is deduced from both
// arguments and they must agree exactly, which is why the table wraps its path texts in
// std::string.
template <typename Field>
std::function<void(Settings&, const Settings&)> Expect(Field Settings::*member, Field value) {
    return [member, value](Settings& expected, const Settings&) { expected.*member = value; };
}

// The two colours stand or fall together: if either cannot be read, both keep their defaults, even
// when the other holds a valid name.
std::function<void(Settings&, const Settings&)> BothColoursUnread() {
    return [](Settings& expected, const Settings& defaults) {
        expected.ForegroundColor = defaults.ForegroundColor;
        expected.BackgroundColor = defaults.BackgroundColor;
    };
}

// Two kinds of failure are told apart. In the main group an unreadable value ends the load, so
// everything after it keeps its default. A value with a guard of its own falls back alone and the
// rest still loads. Readable numbers out of range are moved to the nearest limit: Quality 0x96 =
// 150 gives 100, 0xffffff00 = -256 gives 1, and the timeout 0x186a0 = 100000 gives 65535. Case
// names appear in the failure output.
const LoadCase kLoadCases[] = {
    {"ManuallyMissingRestoresNothing", {{"Manually", ""}}, UnreadFrom(SettingId::Manually)},
    {"QualityAsTextStopsAfterAutomatically", {{"Quality", "\"50\""}}, UnreadFrom(SettingId::Quality)},
    {"ThreeByteDwordStopsTheMainGroup",
     {{"ManSelection", "hex(4):01,00,00"}},
     [](Settings& e, const Settings& defaults) {
         // Also puts Automatically back to its default, which is true, so the line below has to
         // come after this one.
         UnreadFrom(SettingId::ManSelection)(e, defaults);
         e.Automatically = false;  // Manually was read, and it is in the same group
     }},
    {"HeaderAsNumberStopsBeforeHeader", {{"Header", "dword:00000001"}}, UnreadFrom(SettingId::Header)},
    {"QualityZeroShowsOne", {{"Quality", "dword:00000000"}}, Expect(&Settings::Quality, 1)},
    {"Quality150ShowsHundred", {{"Quality", "dword:00000096"}}, Expect(&Settings::Quality, 100)},
    {"NegativeQualityShowsOne", {{"Quality", "dword:ffffff00"}}, Expect(&Settings::Quality, 1)},
    {"Timeout100000Shows65535",
     {{"DownloadTimeout", "dword:000186a0"}},
     Expect(&Settings::DownloadTimeout, 65535)},
    {"NegativeTimeoutShowsZero",
     {{"DownloadTimeout", "dword:ffffffff"}},
     Expect(&Settings::DownloadTimeout, 0)},
    {"TimeoutAsTextSetsZero", {{"DownloadTimeout", "\"45\""}}, Expect(&Settings::DownloadTimeout, 0)},
    // A store written before the preload setting existed: it reads as on, and every other value still loads.
    {"PreloadMissingReadsAsOn", {{"Preload", ""}}, Expect(&Settings::Preload, true)},
    {"PreloadAsTextReadsAsOn", {{"Preload", "\"0\""}}, Expect(&Settings::Preload, true)},
    // So do cookie pop-ups and ad blocking in a store written before them.
    {"CookiePopupsMissingReadsAsOn", {{"CookiePopups", ""}}, Expect(&Settings::CookiePopups, true)},
    {"BlockAdsMissingReadsAsOn", {{"BlockAds", ""}}, Expect(&Settings::BlockAds, true)},
    {"BothMissingReadAsOn",
     {{"CookiePopups", ""}, {"BlockAds", ""}},
     [](Settings& expected, const Settings&) { expected.CookiePopups = expected.BlockAds = true; }},
    // The capture ceiling: a store written before it keeps the default; nonsense stays at least one pixel.
    {"MaxHeightMissingReadsAsDefault", {{"MaxHeight", ""}}, Expect(&Settings::MaxHeight, 250000)},
    {"MaxWidthAsTextReadsAsDefault", {{"MaxWidth", "\"45\""}}, Expect(&Settings::MaxWidth, 32767)},
    {"MaxHeightZeroShowsOne", {{"MaxHeight", "dword:00000000"}}, Expect(&Settings::MaxHeight, 1)},
    // The sandbox too; the program says so where it cannot run.
    {"SandboxMissingReadsAsOn", {{"Sandbox", ""}}, Expect(&Settings::Sandbox, true)},
    {"SandboxAsTextReadsAsOn", {{"Sandbox", "\"0\""}}, Expect(&Settings::Sandbox, true)},
    // And the PDF's text layer, which older stores never turned off.
    {"PdfTextMissingReadsAsOn", {{"PdfText", ""}}, Expect(&Settings::PdfText, true)},
    {"PdfTextAsTextReadsAsOn", {{"PdfText", "\"0\""}}, Expect(&Settings::PdfText, true)},
    {"PaperSize7ChoosesNone", {{"PDFPaperSize", "dword:00000007"}}, Expect(&Settings::PDFPaperSize, -1)},
    {"PaperSizeMissingChoosesFirst", {{"PDFPaperSize", ""}}, Expect(&Settings::PDFPaperSize, 0)},
    {"ColourByName", {{"ForegroundColor", "\"clRed\""}}, Expect(&Settings::ForegroundColor, clRed)},
    {"ColourByHex", {{"ForegroundColor", "\"$000000FF\""}}, Expect(&Settings::ForegroundColor, clRed)},
    {"ColourByDecimalAnyCase",
     {{"ForegroundColor", "\"255\""}, {"BackgroundColor", "\"CLLIME\""}},
     [](Settings& e, const Settings&) {
         // Red is the lowest byte of a colour, so decimal 255 is the same value as $000000FF.
         e.ForegroundColor = clRed;
         e.BackgroundColor = clLime;
     }},
    {"SystemColourKept",
     {{"BackgroundColor", "\"clBtnFace\""}},
     Expect(&Settings::BackgroundColor, 0xFF00000Fu)},
    {"UnknownColourNameLeavesBothColours", {{"ForegroundColor", "\"red\""}}, BothColoursUnread()},
    {"ColourAsNumberLeavesBothColours", {{"ForegroundColor", "dword:000000ff"}}, BothColoursUnread()},
    {"EmptyForegroundStillReadsBackground",
     {{"ForegroundColor", "\"\""}},
     Expect(&Settings::ForegroundColor, clBlack)},
    {"AllFormatsOffChoosesNone",
     {{"PDF", "dword:00000000"}, {"JPG", "dword:00000000"}},
     Expect(&Settings::Format, OutputFormat::None)},
    {"BothSelectionModesOffChoosesNone",
     {{"AutoSelect", "dword:00000000"}},
     Expect(&Settings::AutoSelect, false)},
    {"AnyNonZeroIsTrue",
     {{"GIF", "dword:00000002"}},
     [](Settings& e, const Settings&) { e.Format = OutputFormat::Gif; }},
    {"EmptyPathStaysEmpty", {{"Path", "\"\""}}, Expect(&Settings::Path, std::string())},
    {"MissingPathIsEmpty", {{"Path", ""}}, Expect(&Settings::Path, std::string())},
    {"ExpandStringIsText",
     {{"Path", "hex(2):2f,00,65,00,2f,00,00,00"}},
     Expect(&Settings::Path, std::string("/e/"))},
    {"FontNameWithoutKind", {{"FontName", "\"DejaVu Serif\""}}, nullptr},
    // PNG and LongPages came later: each is read under its own guard, after the rest.
    {"PngChosenIsTheFormat",
     {{"PNG", "dword:00000001"}},
     [](Settings& e, const Settings&) { e.Format = OutputFormat::Png; }},
    {"PngOffKeepsTheFormatReadBefore", {{"PNG", "dword:00000000"}}, nullptr},
    {"PngAsTextKeepsTheFormatAndLoadsTheRest",
     {{"PNG", "\"1\""}, {"LongPages", "dword:00000001"}},
     Expect(&Settings::LongPages, 1)},
    {"LongPagesContinue", {{"LongPages", "dword:00000001"}}, Expect(&Settings::LongPages, 1)},
    {"LongPages7Continues", {{"LongPages", "dword:00000007"}}, Expect(&Settings::LongPages, 1)},
    {"LongPagesAsTextFits", {{"LongPages", "\"1\""}}, Expect(&Settings::LongPages, 0)},
    {"MainGroupFailureLeavesPngUnread",
     {{"Quality", "\"50\""}, {"PNG", "dword:00000001"}, {"LongPages", "dword:00000001"}},
     UnreadFrom(SettingId::Quality)},
    // WebP came later still, under a guard like PNG's: missing (as in every case above), off or
    // not a dword, the format read before it stays.
    {"WebpChosenIsTheFormat",
     {{"WebP", "dword:00000001"}},
     [](Settings& e, const Settings&) { e.Format = OutputFormat::Webp; }},
    {"WebpOffKeepsTheFormatReadBefore", {{"WebP", "dword:00000000"}}, nullptr},
    {"WebpAsTextKeepsTheFormatReadBefore", {{"WebP", "\"1\""}}, nullptr},
    {"WebpMissingKeepsPng",
     {{"PNG", "dword:00000001"}, {"WebP", ""}},
     [](Settings& e, const Settings&) { e.Format = OutputFormat::Png; }},
    {"MainGroupFailureLeavesWebpUnread",
     {{"Quality", "\"50\""}, {"WebP", "dword:00000001"}},
     UnreadFrom(SettingId::Quality)},
};

// Each case starts from kCustomStore, where no value is at its default. A field that fell back to
// its default can therefore be told from one that was loaded.
TEST_F(SettingsStoreTest, LoadCasesLeaveTheExpectedValuesInTheControls) {
    for (const LoadCase& loadCase : kLoadCases) {
        SCOPED_TRACE(loadCase.Name);
        StoredValues stored = kCustomStore;
        for (const auto& [name, data] : loadCase.Changes) {
            // The old line goes first so that a name never stands in the file twice. The
            // replacement is added at the end, so these cases also need values to be found by name
            // and not by position.
            std::erase_if(stored, [&](const auto& value) { return value.first == name; });
            // Empty data leaves the value out of the file. A stored empty text is not empty here,
            // because its data is the two quote characters.
            if (!data.empty()) stored.emplace_back(name, data);
        }
        // Must come before WriteFile, since it deletes the store folder. The new dialog also keeps
        // the values of one case from showing up in the next.
        NewStart();
        WriteFile(StoreText(stored));
        LoadSettings(*Dialog);
        Settings expected = CustomSettings();
        // Calling an empty std::function would throw, and several cases have none.
        if (loadCase.Adjust) loadCase.Adjust(expected, Defaults);
        ExpectSameSettings(Dialog->Take(), expected);
    }
    // Checked once for all cases: a value that cannot be used is replaced without a message to the
    // user.
    EXPECT_TRUE(Prompts.Notices.empty() && Prompts.Errors.empty());
}

// The window reads the sandbox choice alone, before its browser exists: only a
// readable 0 turns it off.
TEST_F(SettingsStoreTest, SandboxChoiceIsReadAloneBeforeTheWindow) {
    // SetUp left no store file, and a missing store counts as sandbox on.
    EXPECT_TRUE(StoredSandboxChoice(File)) << "no store";
    // The empty text stands for a store without the value; the last case holds a 0 as text, which
    // does not count as a number and so leaves the sandbox on.
    const std::pair<const char*, bool> cases[] = {
        {"dword:00000000", false}, {"dword:00000001", true}, {"", true}, {"\"0\"", true}};
    for (const auto& [data, expected] : cases) {
        SCOPED_TRACE(data);
        StoredValues stored = kCustomStore;
        // kCustomStore has Sandbox at 0, so without this removal the case for a missing value
        // would read as off.
        std::erase_if(stored, [](const auto& value) { return value.first == "Sandbox"; });
        if (*data != '\0') stored.emplace_back("Sandbox", data);
        WriteFile(StoreText(stored));
        EXPECT_EQ(StoredSandboxChoice(File), expected);
    }
    // A file that is no store at all gives the same answer as a missing one.
    WriteFile("not a store");
    EXPECT_TRUE(StoredSandboxChoice(File));
}

// The PNG and WebP choices and "continue on further sheets" go to the store and come back.
TEST_F(SettingsStoreTest, PngAndLongPagesRoundTrip) {
    Settings values = CustomSettings();
    values.Format = OutputFormat::Png;
    values.LongPages = 1;
    // Only these two settings are put into the controls. The other custom values never reach the
    // dialog, so the checks below look for single lines and not for a whole file.
    for (SettingId id : {SettingId::PNG, SettingId::LongPages}) Dialog->Put(values, id);
    SaveSettings(*Dialog);
    const std::string stored = ReadFile();
    // The searched text spans both lines, so it also fixes that LongPages is written directly
    // after PNG.
    EXPECT_NE(stored.find("\"PNG\"=dword:00000001\n\"LongPages\"=dword:00000001\n"), std::string::npos)
        << stored;
    // Choosing PNG has to write the other formats as 0, or the next load would find two of them
    // on.
    EXPECT_NE(stored.find("\"JPG\"=dword:00000000\n"), std::string::npos) << stored;

    // The file's text is already held in `stored`; NewStart deletes the file, and the next line
    // writes it again for a dialog that has never seen these values.
    NewStart();
    WriteFile(stored);
    LoadSettings(*Dialog);
    EXPECT_TRUE(Probe(*Dialog).PngRadio().get_active());
    EXPECT_FALSE(Probe(*Dialog).PdfRadio().get_active());
    EXPECT_EQ(Probe(*Dialog).LongPagesCombo().get_active_row_number(), 1);

    // This dialog was loaded with PNG chosen, so the save must show both that WebP is on and that
    // PNG went off with it.
    values.Format = OutputFormat::Webp;
    Dialog->Put(values, SettingId::WebP);
    SaveSettings(*Dialog);
    const std::string withWebp = ReadFile();
    EXPECT_NE(withWebp.find("\"PNG\"=dword:00000000\n"), std::string::npos) << withWebp;
    EXPECT_NE(withWebp.find("\"WebP\"=dword:00000001\n"), std::string::npos) << withWebp;
    NewStart();
    WriteFile(withWebp);
    LoadSettings(*Dialog);
    EXPECT_TRUE(Probe(*Dialog).WebpRadio().get_active());
    EXPECT_FALSE(Probe(*Dialog).PngRadio().get_active());
}

// A stored 7 matches no paper size. The load leaves the list without a choice, row -1, and the
// save writes that as the 32-bit pattern ffffffff.
TEST_F(SettingsStoreTest, PaperSizeWithoutChoiceIsSavedAsMinusOne) {
    StoredValues stored = kCustomStore;
    // Index 19 is PDFPaperSize, counted from 0 in kCustomStore. An entry added or removed before
    // it there shifts this index.
    stored[19].second = "dword:00000007";
    WriteFile(StoreText(stored));
    LoadSettings(*Dialog);
    EXPECT_EQ(Probe(*Dialog).PaperSizeCombo().get_active_row_number(), -1);
    SaveSettings(*Dialog);
    EXPECT_NE(ReadFile().find("\"PDFPaperSize\"=dword:ffffffff\n"), std::string::npos) << ReadFile();
}

// A file that is broken as a whole is treated differently from one with a single bad value:
// nothing is taken from it, not even the intact lines before the damage.
TEST_F(SettingsStoreTest, BrokenFileStartsWithDefaultsAndTheNextSaveWritesAValidFile) {
    const std::string whole = StoreText(kCustomStore);
    // Truncated keeps 20 characters from the start of the Quality entry and so ends in
    // "dword:0000", in the middle of the number. Binary gives its length because the text contains
    // zero bytes, at which it would otherwise end.
    const std::pair<const char*, std::string> files[] = {
        {"Garbage", "this is not a settings file\n"},
        {"Binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20)},
        {"Truncated", whole.substr(0, whole.find("\"Quality\"") + 20)},
        {"Empty", ""},
    };
    for (const auto& [kind, bytes] : files) {
        SCOPED_TRACE(kind);
        NewStart();
        WriteFile(bytes);
        LoadSettings(*Dialog);
        ExpectSameSettings(Dialog->Take(), Defaults);

        SaveSettings(*Dialog);
        const auto store = RegistryStore::OpenExisting(File, kSettingsKeyPath);
        // An assertion that ends the test, because the next line uses the store.
        ASSERT_TRUE(store) << ReadFile();
        for (const SettingRow& row : SettingsTable()) EXPECT_TRUE(store->ValueExists(row.Name)) << row.Name;
    }
    EXPECT_TRUE(Prompts.Notices.empty() && Prompts.Errors.empty());
}

TEST_F(SettingsStoreTest, StoreThatCannotBeCreatedWritesNothingSilently) {
    // The folder above the store folder must exist, or the plain file below could not be created.
    fs::create_directories(fs::path(File).parent_path().parent_path());
    // NewStart removed the store folder, so its name is free. With a plain file of that name the
    // folder cannot be made, and the save is expected to give up without an error.
    std::ofstream(fs::path(File).parent_path().string()) << "a file where the folder belongs";
    EXPECT_NO_THROW(SaveSettings(*Dialog));
    fs::remove(fs::path(File).parent_path());
}

// Unlike a store folder that cannot be made, a store file that cannot be written must be reported:
// the save throws.
TEST_F(SettingsStoreTest, FileThatCannotBeWrittenFailsTheSave) {
    // Makes a folder at the path of the store file itself. Having something in it, it cannot be
    // removed like a single file either.
    fs::create_directories(fs::path(File) / "in-the-way");
    try {
        SaveSettings(*Dialog);
        FAIL() << "no error";
    } catch (const Error& error) {
        // rfind with position 0 tests only the beginning of the message, so the reason that
        // follows the path is left open.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot create file \"" + File + "\"", 0), 0u)
            << error.what();
    }
}

}  // namespace
}  // namespace quoralt
