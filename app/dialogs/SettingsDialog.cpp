/*
 * Builds the modal settings dialog with its three tabs and moves values between a Settings object
 * and the controls. Put writes one setting to its control and Take reads the controls into a new
 * Settings, so the two must agree on the form of each value. The constructor builds the tabs,
 * connects the handlers and puts defaults; ShowSettings deals with an open PDF, puts the host's
 * current values, runs the dialog and gives the host what Take returns. Values without a control
 * wait in members in between. There is no cancel: any response leads to the same hand-over.
 */
#include "app/dialogs/SettingsDialog.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/settings/SettingsTable.h"
#include "app/settings/WholeNumber.h"

namespace quoralt {
namespace {

constexpr const char* kPdfQuestion =
    "PDF file is open. Do you want to close the file in order to go to properties?";
constexpr const char* kNoSelection = "No selection active.";

// A member of a choice group: on switches the others off; off switches only
// this one off, through the group's hidden member.
void SetChoice(Gtk::RadioButton& member, Gtk::RadioButton& none, bool on) {
    // GTK keeps one button of a radio group active, so a button cannot simply be switched off;
    // activating the hidden member does it instead. Switching off a member that is not active must
    // change nothing, or it would undo the choice of another one.
    if (on) {
        member.set_active(true);
    } else if (member.get_active()) {
        none.set_active(true);
    }
}

Gtk::Label* MakeLabel(const Glib::ustring& text) {
    // A managed widget belongs to the container it is put into, which deletes it; callers pack the
    // label and never delete it.
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->set_halign(Gtk::ALIGN_START);
    return label;
}

// A page heading: picture, bold title, and a line under them.
void AddHeading(Gtk::Box& page, const char* title, const char* iconName) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    auto* picture = Gtk::make_managed<Gtk::Image>();
    picture->set_from_icon_name(iconName, Gtk::ICON_SIZE_DIALOG);
    // An explicit pixel size takes precedence over the named icon size, so the picture is drawn at
    // 32 pixels.
    picture->set_pixel_size(32);
    auto* label = Gtk::make_managed<Gtk::Label>();
    // The title goes into markup, so it is escaped; a plain "&" or "<" in it would otherwise make
    // the markup invalid.
    label->set_markup(Glib::ustring("<b>") + Glib::Markup::escape_text(title) + "</b>");
    row->pack_start(*picture, Gtk::PACK_SHRINK);
    row->pack_start(*label, Gtk::PACK_SHRINK);
    page.pack_start(*row, Gtk::PACK_SHRINK);
    page.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
}

void SetUpSpin(Gtk::SpinButton& spin, double lower, double upper, int widthChars) {
    // The range comes before any value, because a spin button cuts each value it is given to its
    // range. The starting 0 lies within both ranges used in this dialog.
    spin.set_range(lower, upper);
    spin.set_increments(1, 10);
    spin.set_digits(0);
    spin.set_numeric(true);
    spin.set_width_chars(widthChars);
    spin.set_value(0);
}

Gtk::Frame* MakeGroupBox(const char* caption, Gtk::Widget& content) {
    auto* frame = Gtk::make_managed<Gtk::Frame>(caption);
    // The margins are set on the content itself, so a widget handed in here should not rely on
    // margins of its own.
    content.set_margin_start(8);
    content.set_margin_end(8);
    content.set_margin_top(4);
    content.set_margin_bottom(6);
    frame->add(content);
    return frame;
}

}  // namespace

// Reads the typed text rather than the button's value, which GTK brings up to date only when the
// entry is committed, for example when it loses focus. Text that gives no number counts as 0 and
// is then cut to the range.
int SpinValue(const Gtk::SpinButton& field) {
    const auto number = ParseWholeNumber(field.get_text());
    double lower = 0;
    double upper = 0;
    field.get_range(lower, upper);
    // Clamped as a double, the type of the range limits, before the cast. With a range of 0 to
    // 65535, a parsed 70000 becomes 65535 and a parsed -5 becomes 0. The widest range used here is
    // that of a 32-bit integer, which a double holds exactly, so the result fits an int.
    const double value = std::clamp(static_cast<double>(number.value_or(0)), lower, upper);
    return static_cast<int>(value);
}

// Rounds to the nearest step where a plain cast would cut: 79.6 gives 80, not 79.
int TrackBarPosition(const Gtk::Scale& bar) { return static_cast<int>(std::lround(bar.get_value())); }

// Takes the text of the entry and not the chosen row, so a size that was typed and is not in the
// list is returned too.
std::string FontSizeText(const Gtk::ComboBoxText& field) { return field.get_entry_text(); }

SettingsDialog::SettingsDialog(Prompts& prompts, SettingsDialogHost& host)
    : Gtk::Dialog("Settings", true),
      qualityScale_(Gtk::ORIENTATION_HORIZONTAL),
      prompts_(prompts),
      host_(host) {
    set_resizable(false);
    set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    set_default_size(528, 388);
    set_border_width(6);

    BuildSelectionPage();
    BuildOutputPage();
    BuildAdvancedPage();
    pages_.append_page(selectionPage_, "Selection settings");
    pages_.append_page(outputPage_, "Outputfile settings");
    pages_.append_page(advancedPage_, "Advanced");
    get_content_area()->pack_start(pages_, Gtk::PACK_EXPAND_WIDGET);

    okButton_.set_label("_OK");
    okButton_.set_use_underline(true);
    okButton_.set_size_request(75, -1);
    // A button has to be able to be the default before it can act as one; with the default
    // response set below, Enter then works as OK.
    okButton_.set_can_default(true);
    add_action_widget(okButton_, Gtk::RESPONSE_OK);
    set_default_response(Gtk::RESPONSE_OK);

    // OnClose runs while the dialog is still in run(), so the font size has been tidied before
    // ShowSettings calls Take. The response code is ignored: OK and closing the window are handled
    // alike.
    signal_response().connect([this](int) {
        GuardedCall(prompts_, [this] { OnClose(); });
        hide();
    });
    getCurrentButton_.signal_clicked().connect(
        [this] { GuardedCall(prompts_, [this] { OnGetCurrentClicked(); }); });
    browseButton_.signal_clicked().connect([this] { GuardedCall(prompts_, [this] { OnBrowseClicked(); }); });

    // What every control shows until stored values reach it.
    const Settings defaults = DefaultSettings();
    for (const SettingRow& row : SettingsTable()) {
        // The font name is left out here, so the picker keeps its own until ShowSettings or
        // SetFontName gives it one.
        if (row.Id != SettingId::FontName) Put(defaults, row.Id);
    }
    get_content_area()->show_all();
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::BuildSelectionPage() {
    selectionPage_.set_spacing(8);
    selectionPage_.set_border_width(10);
    AddHeading(selectionPage_, "Selection setup", "edit-select-all-symbolic");

    Gtk::RadioButton::Group group = manualSelectionRadio_.get_group();
    autoSelectRadio_.set_group(group);
    // This member joins the group but is never packed, so the user does not see it. Choosing it
    // leaves both visible buttons off, which is how SetChoice shows that neither mode is set.
    selectionNone_.set_group(group);
    manualSelectionRadio_.set_label("Manually set the selection");
    autoSelectRadio_.set_label("Set automatically following selection :");
    selectionPage_.pack_start(manualSelectionRadio_, Gtk::PACK_SHRINK);
    selectionPage_.pack_start(autoSelectRadio_, Gtk::PACK_SHRINK);

    // The fields span the whole 32-bit range, negative numbers included, so the control does not
    // cut a stored 32-bit value when it is put.
    const double lowest = std::numeric_limits<int32_t>::min();
    const double highest = std::numeric_limits<int32_t>::max();
    for (Gtk::SpinButton* spin :
         {&selectionLeftSpin_, &selectionTopSpin_, &selectionWidthSpin_, &selectionHeightSpin_}) {
        SetUpSpin(*spin, lowest, highest, 9);
    }
    auto* grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_row_spacing(6);
    grid->set_column_spacing(8);
    // Position on the left and size on the right, one axis to a row; the button stands in a fifth
    // column beside the second row.
    grid->attach(*MakeLabel("X"), 0, 0);
    grid->attach(selectionLeftSpin_, 1, 0);
    grid->attach(*MakeLabel("width"), 2, 0);
    grid->attach(selectionWidthSpin_, 3, 0);
    grid->attach(*MakeLabel("Y"), 0, 1);
    grid->attach(selectionTopSpin_, 1, 1);
    grid->attach(*MakeLabel("height"), 2, 1);
    grid->attach(selectionHeightSpin_, 3, 1);
    getCurrentButton_.set_label("Get current");
    grid->attach(getCurrentButton_, 4, 1);
    selectionPage_.pack_start(*MakeGroupBox(" Selection specifications ", *grid), Gtk::PACK_SHRINK);

    selectionTip_.set_text(
        "Tip : You can set the specifications based on current selected region by pressing \"Get current\" "
        "button.");
    selectionTip_.set_line_wrap(true);
    selectionTip_.set_max_width_chars(70);
    selectionTip_.set_xalign(0);
    selectionPage_.pack_start(selectionTip_, Gtk::PACK_SHRINK);
}

void SettingsDialog::BuildOutputPage() {
    outputPage_.set_spacing(8);
    outputPage_.set_border_width(10);
    AddHeading(outputPage_, "Output setup", "document-save-symbolic");

    auto* pathRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    // The field is for reading only, so the path changes through Browse or Put and no half-typed
    // folder can reach Take.
    pathEntry_.set_editable(false);
    browseButton_.set_label("Browse");
    pathRow->pack_start(*MakeLabel("Path :"), Gtk::PACK_SHRINK);
    pathRow->pack_start(pathEntry_, Gtk::PACK_EXPAND_WIDGET);
    pathRow->pack_start(browseButton_, Gtk::PACK_SHRINK);
    outputPage_.pack_start(*pathRow, Gtk::PACK_SHRINK);

    // The format group has seven members but only six are packed below. formatNone_ stays unseen
    // and stands for no format chosen.
    Gtk::RadioButton::Group formats = pdfRadio_.get_group();
    for (Gtk::RadioButton* member :
         {&jpgRadio_, &bmpRadio_, &gifRadio_, &pngRadio_, &webpRadio_, &formatNone_})
        member->set_group(formats);
    pdfRadio_.set_label("PDF (Many pages to one file)");
    jpgRadio_.set_label("JPG (Single page)");
    bmpRadio_.set_label("BMP (Single page)");
    gifRadio_.set_label("GIF");
    pngRadio_.set_label("PNG (Single page, lossless)");
    webpRadio_.set_label("WebP (Single page, at most 16,383 pixels a side)");
    auto* formatBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    for (Gtk::RadioButton* member : {&pdfRadio_, &jpgRadio_, &bmpRadio_, &gifRadio_, &pngRadio_, &webpRadio_})
        formatBox->pack_start(*member, Gtk::PACK_SHRINK);
    outputPage_.pack_start(*MakeGroupBox(" File format ", *formatBox), Gtk::PACK_SHRINK);

    Gtk::RadioButton::Group naming = automaticNamesRadio_.get_group();
    manualNamesRadio_.set_group(naming);
    // Hidden like the other spare members: it is active when neither way of naming is stored as
    // on.
    namingNone_.set_group(naming);
    automaticNamesRadio_.set_label("Automatically (datetime and resp. page name)");
    manualNamesRadio_.set_label("Manually");
    auto* namingBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    namingBox->pack_start(automaticNamesRadio_, Gtk::PACK_SHRINK);
    namingBox->pack_start(manualNamesRadio_, Gtk::PACK_SHRINK);
    outputPage_.pack_start(*MakeGroupBox(" Filename selection ", *namingBox), Gtk::PACK_SHRINK);
}

void SettingsDialog::BuildAdvancedPage() {
    advancedPage_.set_spacing(6);
    advancedPage_.set_border_width(10);
    AddHeading(advancedPage_, "Advanced settings", "preferences-system-symbolic");

    auto* top = Gtk::make_managed<Gtk::Grid>();
    top->set_column_spacing(8);
    top->set_row_spacing(4);
    // The scale cuts values to this range. A stored quality of 0 is therefore shown as 1, and Take
    // then returns 1.
    qualityScale_.set_range(1, 100);
    qualityScale_.set_increments(1, 10);
    qualityScale_.set_digits(0);
    qualityScale_.set_draw_value(false);
    qualityScale_.set_hexpand(true);
    // Marks without text at 10, 20 and so on up to 100; they are only a guide, as values in
    // between can be chosen.
    for (int tick = 10; tick <= 100; tick += 10) qualityScale_.add_mark(tick, Gtk::POS_TOP, "");
    auto* qualityRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    qualityRow->pack_start(*MakeLabel("worst"), Gtk::PACK_SHRINK);
    qualityRow->pack_start(qualityScale_, Gtk::PACK_EXPAND_WIDGET);
    qualityRow->pack_start(*MakeLabel("best"), Gtk::PACK_SHRINK);
    top->attach(*MakeLabel("Compression quality"), 0, 0);
    top->attach(*qualityRow, 0, 1);

    // The row number is itself the setting: 0 is the capture size, 1 is A3 and 4 is A6. Put
    // selects by that number and Take returns it, so reordering or inserting rows would change the
    // meaning of values already stored.
    for (const char* entry : {"Corresponding to capture size", "A3", "A4", "A5", "A6"})
        paperSizeCombo_.append(entry);
    paperSizeCombo_.set_valign(Gtk::ALIGN_CENTER);
    top->attach(*MakeLabel("PDF Paper Size"), 1, 0);
    top->attach(paperSizeCombo_, 1, 1);
    // Only sheets of paper (A3 to A6) have long pages; the capture size always fits.
    for (const char* entry : {"fit on one sheet", "continue on further sheets"})
        longPagesCombo_.append(entry);
    longPagesCombo_.set_active(0);
    longPagesCombo_.set_valign(Gtk::ALIGN_CENTER);
    top->attach(*MakeLabel("Long pages:"), 2, 0);
    top->attach(longPagesCombo_, 2, 1);
    advancedPage_.pack_start(*top, Gtk::PACK_SHRINK);
    pdfTextCheck_.set_label("Searchable PDF (text, links and bookmarks)");
    pdfTextCheck_.set_active(true);
    advancedPage_.pack_start(pdfTextCheck_, Gtk::PACK_SHRINK);

    advancedPage_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    advancedPage_.pack_start(*MakeLabel("Custom header (leave blank if you do not want to include a header)"),
                             Gtk::PACK_SHRINK);
    advancedPage_.pack_start(headerEntry_, Gtk::PACK_SHRINK);
    auto* hint = MakeLabel(
        "[url] - represents URL, [title] - page title, [date] - date (current system locale), [time] - time");
    hint->set_line_wrap(true);
    hint->set_max_width_chars(80);
    hint->set_xalign(0);
    advancedPage_.pack_start(*hint, Gtk::PACK_SHRINK);

    // These sizes are only suggestions. The box has an entry, so another size can be typed;
    // OnClose replaces text that gives no number.
    for (const char* size : {"4", "6", "8", "10", "11", "12", "14", "18", "24", "32", "48", "64"}) {
        fontSizeCombo_.append(size);
    }
    fontSizeCombo_.get_entry()->set_width_chars(4);
    // The preview, font kinds and row sizes are all set before Loaded() fills the list.
    fontPicker_.SetPreviewText("Quoralt - custom header");
    fontPicker_.SetPreviewWidth(240);
    fontPicker_.SetPreviewHeight(60);
    fontPicker_.SetFontTypes(FontKinds::All());
    fontPicker_.SetItemHeight(18);
    fontPicker_.SetDropDownCount(12);
    fontPicker_.set_size_request(185, 24);
    fontPicker_.Loaded();  // the font list is filled while the dialog is made
    auto* fontRow = Gtk::make_managed<Gtk::Grid>();
    fontRow->set_column_spacing(8);
    fontRow->attach(*MakeLabel("Font"), 0, 0);
    fontRow->attach(fontPicker_, 0, 1);
    fontRow->attach(*MakeLabel("Size"), 1, 0);
    fontRow->attach(fontSizeCombo_, 1, 1);
    fontRow->attach(*MakeLabel("Foreground"), 2, 0);
    fontRow->attach(foregroundColorBox_, 2, 1);
    fontRow->attach(*MakeLabel("Background"), 3, 0);
    fontRow->attach(backgroundColorBox_, 3, 1);
    advancedPage_.pack_start(*fontRow, Gtk::PACK_SHRINK);

    advancedPage_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    advancedPage_.pack_start(*MakeLabel("Webpage download timeout (usefull for grabbing from the list)"),
                             Gtk::PACK_SHRINK);
    // The same bounds to which the list capture clamps this setting, so a value entered here is
    // not altered there.
    SetUpSpin(downloadTimeoutSpin_, 0, 65535, 6);
    auto* timeoutRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    timeoutRow->pack_start(downloadTimeoutSpin_, Gtk::PACK_SHRINK);
    timeoutRow->pack_start(*MakeLabel("seconds (0 - infinite)"), Gtk::PACK_SHRINK);
    advancedPage_.pack_start(*timeoutRow, Gtk::PACK_SHRINK);
    preloadCheck_.set_label("Load the whole page before capturing");
    advancedPage_.pack_start(preloadCheck_, Gtk::PACK_SHRINK);
    cookiePopupsCheck_.set_label("Answer cookie pop-ups (reject all)");
    cookiePopupsCheck_.set_active(true);
    advancedPage_.pack_start(cookiePopupsCheck_, Gtk::PACK_SHRINK);
    blockAdsCheck_.set_label("Block ads");
    blockAdsCheck_.set_active(true);
    advancedPage_.pack_start(blockAdsCheck_, Gtk::PACK_SHRINK);
}

void SettingsDialog::ShowSettings() {
    // A "no" to the question returns before anything is read or shown, so the document stays open
    // and the settings stay as they are. If closing the document throws, the dialog does not
    // appear either.
    if (host_.PdfOpen()) {
        if (!prompts_.AskYesNo(kPdfQuestion)) return;
        host_.ClosePdfForSettings();
    }
    const Settings current = host_.CurrentSettings();
    for (int id = 0; id <= static_cast<int>(SettingId::BlockAds); ++id) {
        Put(current, static_cast<SettingId>(id));
    }
    Put(current, SettingId::MaxWidth);
    Put(current, SettingId::MaxHeight);
    Put(current, SettingId::Sandbox);
    Put(current, SettingId::PdfText);
    pages_.set_current_page(0);
    // Blocks in a nested main loop until a response arrives. Hiding does not clear the controls,
    // so Take can still read them afterwards.
    run();  // the response handler runs OnClose and hides the dialog
    host_.AcceptSettings(Take());
    // Comes after AcceptSettings, so that the host already has the new values when the rule is
    // applied.
    host_.ApplyAvailabilityRule();
}

void SettingsDialog::OnGetCurrentClicked() {
    const auto selection = host_.CurrentSelection();
    // Without a selection the fields and the chosen mode keep what they had.
    if (!selection) {
        prompts_.ShowNotice(kNoSelection);
        return;
    }
    selectionLeftSpin_.set_value(selection->X1);
    selectionTopSpin_.set_value(selection->Y1);
    selectionWidthSpin_.set_value(selection->X2);
    selectionHeightSpin_.set_value(selection->Y2);
    // Taking over the values also switches the mode to automatic; otherwise the page could stay on
    // manual selection with the new values beside it.
    autoSelectRadio_.set_active(true);
}

void SettingsDialog::OnBrowseClicked() {
    // The folder dialog is given the present path, and cancelling it leaves that path alone.
    if (auto folder = prompts_.AskFolder("Browse for Folder", pathEntry_.get_text()))
        pathEntry_.set_text(*folder);
}

void SettingsDialog::OnClose() {
    const auto size = ParseWholeNumber(FontSizeText(fontSizeCombo_));
    // Writes the parsed number back as plain digits; text that gives no number, such as "abc" or
    // an empty entry, becomes "12". Take reads this entry later, so the stored size is always a
    // number in text form.
    fontSizeCombo_.get_entry()->set_text(size ? std::to_string(*size) : "12");
}

// Writes one setting to its control, or to a member if it has none. A new setting needs a case
// here and a line in Take; with only one of the two, it would not survive a pass through the
// dialog.
void SettingsDialog::Put(const Settings& values, SettingId id) {
    switch (id) {
        case SettingId::Manually:
            SetChoice(manualNamesRadio_, namingNone_, values.Manually);
            break;
        case SettingId::ManSelection:
            // The two selection settings share one group, and the order in which they are put does
            // not matter when just one is on. With manual off and automatic on, manual gives way
            // to the hidden member and automatic then takes over; in the other order, switching
            // manual off finds it already inactive. If both are on, the later one wins.
            SetChoice(manualSelectionRadio_, selectionNone_, values.ManSelection);
            break;
        case SettingId::AutoSelect:
            SetChoice(autoSelectRadio_, selectionNone_, values.AutoSelect);
            break;
        case SettingId::SelX1:
            selectionLeftSpin_.set_value(values.SelX1);
            break;
        case SettingId::SelY1:
            selectionTopSpin_.set_value(values.SelY1);
            break;
        case SettingId::SelX2:
            selectionWidthSpin_.set_value(values.SelX2);
            break;
        case SettingId::SelY2:
            selectionHeightSpin_.set_value(values.SelY2);
            break;
        case SettingId::Path:
            pathEntry_.set_text(values.Path);
            break;
        case SettingId::PDF:
        case SettingId::JPG:
        case SettingId::BMP:
        case SettingId::GIF:
        case SettingId::PNG:
        case SettingId::WebP:
            // Six ids share the single Format field, so whichever is put selects the same button,
            // and putting the others as well changes nothing.
            FormatRadio(values.Format).set_active(true);
            break;
        case SettingId::Automatically:
            SetChoice(automaticNamesRadio_, namingNone_, values.Automatically);
            break;
        case SettingId::Quality:
            qualityScale_.set_value(values.Quality);
            break;
        case SettingId::Header:
            headerEntry_.set_text(values.Header);
            break;
        case SettingId::FontName:
            // Goes through the restoring call rather than a plain set, as the stored value is a
            // font name in its saved form.
            fontPicker_.RestoreFontName(values.FontName);
            break;
        case SettingId::FontSize:
            // Set as text in the entry, so a stored size missing from the list, such as "13", is
            // still shown as it stands.
            fontSizeCombo_.get_entry()->set_text(values.FontSize);
            break;
        case SettingId::ForegroundColor:
            foregroundColorBox_.SetSelected(values.ForegroundColor);
            break;
        case SettingId::BackgroundColor:
            backgroundColorBox_.SetSelected(values.BackgroundColor);
            break;
        case SettingId::PDFPaperSize:
            // The stored number selects the row directly, so it has to follow the order in which
            // the rows were appended.
            paperSizeCombo_.set_active(values.PDFPaperSize);
            break;
        case SettingId::DownloadTimeout:
            downloadTimeoutSpin_.set_value(values.DownloadTimeout);
            break;
        case SettingId::Preload:
            preloadCheck_.set_active(values.Preload);
            break;
        case SettingId::CookiePopups:
            cookiePopupsCheck_.set_active(values.CookiePopups);
            break;
        case SettingId::BlockAds:
            blockAdsCheck_.set_active(values.BlockAds);
            break;
        case SettingId::Sandbox:
            // There is no control for this one. It is kept so that Take can return it unchanged;
            // without that, accepting the dialog would replace it with the default of a fresh
            // Settings.
            sandbox_ = values.Sandbox;
            break;
        case SettingId::PdfText:
            pdfTextCheck_.set_active(values.PdfText);
            break;
        case SettingId::LongPages:
            longPagesCombo_.set_active(values.LongPages);
            break;
        case SettingId::MaxWidth:
            // Kept in a member for the same reason as the sandbox value, and likewise the height
            // below.
            maxWidth_ = values.MaxWidth;
            break;
        case SettingId::MaxHeight:
            maxHeight_ = values.MaxHeight;
            break;
    }
}

void SettingsDialog::SetFontName(const std::string& name) { fontPicker_.RestoreFontName(name); }

// Maps a format to its button for both directions: Put activates the button and Take asks whether
// it is active. The switch has no default, so a compiler that checks enum switches can point out a
// format added later.
Gtk::RadioButton& SettingsDialog::FormatRadio(OutputFormat format) {
    switch (format) {
        case OutputFormat::Pdf:
            return pdfRadio_;
        case OutputFormat::Jpg:
            return jpgRadio_;
        case OutputFormat::Bmp:
            return bmpRadio_;
        case OutputFormat::Gif:
            return gifRadio_;
        case OutputFormat::Png:
            return pngRadio_;
        case OutputFormat::Webp:
            return webpRadio_;
        case OutputFormat::None:
            break;
    }
    return formatNone_;  // hidden: the group with none chosen
}

// Builds the result from the controls as they stand, without changing them. It relies on OnClose
// having run for a tidy font size, and on an earlier Put for the values that have no control.
Settings SettingsDialog::Take() const {
    Settings values;
    values.Manually = manualNamesRadio_.get_active();
    values.ManSelection = manualSelectionRadio_.get_active();
    values.AutoSelect = autoSelectRadio_.get_active();
    // Number fields go through SpinValue, so a number typed just before closing counts even if the
    // button has not taken it over yet.
    values.SelX1 = SpinValue(selectionLeftSpin_);
    values.SelY1 = SpinValue(selectionTopSpin_);
    values.SelX2 = SpinValue(selectionWidthSpin_);
    values.SelY2 = SpinValue(selectionHeightSpin_);
    values.Path = pathEntry_.get_text();
    // None is the answer unless a visible button is active. The hidden member is not asked in the
    // loop, and since a group has one active button at most, no more than one format can match.
    values.Format = OutputFormat::None;
    for (const OutputFormat format : {OutputFormat::Pdf, OutputFormat::Jpg, OutputFormat::Bmp,
                                      OutputFormat::Gif, OutputFormat::Png, OutputFormat::Webp}) {
        if (FormatRadio(format).get_active()) values.Format = format;
    }
    values.Automatically = automaticNamesRadio_.get_active();
    values.Quality = TrackBarPosition(qualityScale_);
    values.Header = headerEntry_.get_text();
    values.FontName = fontPicker_.FontName();
    values.FontSize = FontSizeText(fontSizeCombo_);
    values.ForegroundColor = foregroundColorBox_.Selected();
    values.BackgroundColor = backgroundColorBox_.Selected();
    // GTK gives -1 here when no row is active, and that number is passed on as it is.
    values.PDFPaperSize = paperSizeCombo_.get_active_row_number();
    values.DownloadTimeout = SpinValue(downloadTimeoutSpin_);
    values.Preload = preloadCheck_.get_active();
    // Only the second row gives 1; the first row and the -1 for no active row both give 0, so the
    // result is always 0 or 1.
    values.LongPages = longPagesCombo_.get_active_row_number() == 1 ? 1 : 0;
    values.CookiePopups = cookiePopupsCheck_.get_active();
    values.BlockAds = blockAdsCheck_.get_active();
    // The three values without a control come back exactly as Put last stored them.
    values.MaxWidth = maxWidth_;
    values.MaxHeight = maxHeight_;
    values.Sandbox = sandbox_;
    values.PdfText = pdfTextCheck_.get_active();
    return values;
}

}  // namespace quoralt
