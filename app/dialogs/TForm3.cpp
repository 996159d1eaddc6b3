/*
 * Runs a modal settings dialog with three pages. Values enter the controls one setting at a time
 * through Put and leave all together through Take; the constructor uses the same Put to show the
 * defaults. Every choice group has an extra radio button that is not packed on a page, which lets
 * Put show a group with nothing chosen. ShowSettings deals with an open PDF and then blocks in
 * run(); the response handler calls FormClose to tidy the font size and hides the dialog. Take
 * copies the font size text as it stands, so it gets the tidied text only after that close.
 */
#include "app/dialogs/TForm3.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/settings/SettingsTable.h"
#include "app/settings/WholeNumber.h"

namespace quoralt {
namespace {

constexpr const char* kPdfQuestion = "PDF file is open. Do you want to close the file in order to go to properties?";
constexpr const char* kNoSelection = "No selection active.";

// A member of a choice group: on switches the others off; off switches only
// this one off, through the group's hidden member.
void SetChoice(Gtk::RadioButton& member, Gtk::RadioButton& none, bool on) {
    // Switching off a member that is already off changes nothing, so another member's choice
    // survives. With rbJPG active, putting PDF = false leaves JPG chosen, while putting JPG =
    // false moves the choice to the hidden button. This lets Put handle the flags of a group in
    // any order, as long as no more than one of them is true.
    if (on) {
        member.set_active(true);
    } else if (member.get_active()) {
        // GTK does not let the active member of a radio group be switched off on its own, so
        // set_active(false) would leave it chosen. Activating another member is the way to clear
        // it.
        none.set_active(true);
    }
}

Gtk::Label* MakeLabel(const Glib::ustring& text) {
    // A managed widget is owned by the container it is put into, so the caller has to place the
    // label and must not delete it.
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->set_halign(Gtk::ALIGN_START);
    return label;
}

// A page heading: picture, bold title, and a line under them.
void AddHeading(Gtk::Box& page, const char* title, const char* iconName) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    auto* picture = Gtk::make_managed<Gtk::Image>();
    picture->set_from_icon_name(iconName, Gtk::ICON_SIZE_DIALOG);
    // The pixel size overrides the icon size named in the call above, so the picture is 32 pixels
    // in every theme.
    picture->set_pixel_size(32);
    auto* label = Gtk::make_managed<Gtk::Label>();
    // The title is escaped because set_markup parses it: a plain "&" or "<" in it would otherwise
    // make the markup invalid.
    label->set_markup(Glib::ustring("<b>") + Glib::Markup::escape_text(title) + "</b>");
    row->pack_start(*picture, Gtk::PACK_SHRINK);
    row->pack_start(*label, Gtk::PACK_SHRINK);
    page.pack_start(*row, Gtk::PACK_SHRINK);
    page.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
}

void SetUpSpin(Gtk::SpinButton& spin, double lower, double upper, int widthChars) {
    // The range comes before the value, because set_value clamps to the range in force at that
    // moment. The ranges passed in this file all contain 0, so the field really starts at 0.
    spin.set_range(lower, upper);
    spin.set_increments(1, 10);
    spin.set_digits(0);
    spin.set_numeric(true);
    spin.set_width_chars(widthChars);
    spin.set_value(0);
}

Gtk::Frame* MakeGroupBox(const char* caption, Gtk::Widget& content) {
    auto* frame = Gtk::make_managed<Gtk::Frame>(caption);
    // The margins sit on the content, inside the frame, and so keep it clear of the border. The
    // returned frame is managed: the caller must pack it.
    content.set_margin_start(8);
    content.set_margin_end(8);
    content.set_margin_top(4);
    content.set_margin_bottom(6);
    frame->add(content);
    return frame;
}

}  // namespace

// Reads the text and not get_value(), because GTK commits typed text to the value only when the
// field is activated or loses focus. Text that does not parse counts as 0, and the result is then
// clamped to the field's own range: in SpinEdit5, which runs from 0 to 65535, "70000" gives 65535.
// A double holds every int32_t exactly, so the clamped value fits the cast for the ranges set up
// here.
int SpinEditValue(const Gtk::SpinButton& field) {
    const auto number = ParseWholeNumber(field.get_text());
    double lower = 0;
    double upper = 0;
    field.get_range(lower, upper);
    const double value = std::clamp(static_cast<double>(number.value_or(0)), lower, upper);
    return static_cast<int>(value);
}

// Rounds to the nearest position, where a bare cast would cut off the fraction: 74.6 gives 75, not
// 74.
int TrackBarPosition(const Gtk::Scale& bar) { return static_cast<int>(std::lround(bar.get_value())); }

std::string FontSizeText(const Gtk::ComboBoxText& field) { return field.get_entry_text(); }

TForm3::TForm3(Prompts& prompts, SettingsDialogHost& host)
    : Gtk::Dialog("Settings", true),
      tbQuality(Gtk::ORIENTATION_HORIZONTAL),
      Prompts_(prompts),
      Host_(host) {
    set_resizable(false);
    set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    set_default_size(528, 388);
    set_border_width(6);

    // The pages are built before any value is put into them, because Put relies on the radio
    // groups, ranges and list entries made there.
    BuildSelectionPage();
    BuildOutputPage();
    BuildAdvancedPage();
    PageControl1.append_page(TabSheet1, "Selection settings");
    PageControl1.append_page(TabSheet2, "Outputfile settings");
    PageControl1.append_page(TabSheet3, "Advanced");
    get_content_area()->pack_start(PageControl1, Gtk::PACK_EXPAND_WIDGET);

    Button1.set_label("_OK");
    Button1.set_use_underline(true);
    Button1.set_size_request(75, -1);
    Button1.set_can_default(true);
    // This ties a click on the button to RESPONSE_OK. It has to come before set_default_response,
    // which looks up the widget for that response, and the button must already be allowed to be a
    // default; then Enter in the dialog acts as OK.
    add_action_widget(Button1, Gtk::RESPONSE_OK);
    set_default_response(Gtk::RESPONSE_OK);

    // The response number is ignored, so OK and the close box take the same path and there is no
    // way to discard edits. FormClose has its own guard because an exception leaving a signal
    // handler is caught by glibmm and does not travel through run() to the caller of ShowSettings.
    signal_response().connect([this](int) {
        GuardedCall(Prompts_, [this] { FormClose(); });
        hide();
    });
    Button4.signal_clicked().connect([this] { GuardedCall(Prompts_, [this] { Button4Click(); }); });
    Button5.signal_clicked().connect([this] { GuardedCall(Prompts_, [this] { Button5Click(); }); });

    // What every control shows until stored values reach it.
    const Settings defaults = DefaultSettings();
    // Going through the table and Put gives the defaults the same treatment as stored values.
    // FontName is left out, so the font picker keeps its own starting font until Put is called for
    // that setting.
    for (const SettingRow& row : SettingsTable()) {
        if (row.Id != SettingId::FontName) Put(defaults, row.Id);
    }
    // Shows the contents but not the dialog, which stays hidden until run(). The notebook pages
    // must be visible for set_current_page in ShowSettings to work, since GTK refuses to switch to
    // a page whose child is hidden. The extra radio buttons are in no container and so stay
    // unseen.
    get_content_area()->show_all();
}

TForm3::~TForm3() = default;

void TForm3::BuildSelectionPage() {
    TabSheet1.set_spacing(8);
    TabSheet1.set_border_width(10);
    AddHeading(TabSheet1, "Selection setup", "edit-select-all-symbolic");

    // The three buttons must share one group for SetChoice to work: activating SelectionNone_
    // clears the two visible ones only because it belongs to the same group.
    Gtk::RadioButton::Group group = rbManSelection.get_group();
    rbAutoSelect.set_group(group);
    SelectionNone_.set_group(group);
    rbManSelection.set_label("Manually set the selection");
    rbAutoSelect.set_label("Set automatically following selection :");
    TabSheet1.pack_start(rbManSelection, Gtk::PACK_SHRINK);
    TabSheet1.pack_start(rbAutoSelect, Gtk::PACK_SHRINK);

    // The fields accept the whole int32_t range, negative numbers included, so any such stored
    // value passes through Put and Take unchanged.
    const double lowest = std::numeric_limits<int32_t>::min();
    const double highest = std::numeric_limits<int32_t>::max();
    for (Gtk::SpinButton* spin : {&SpinEdit1, &SpinEdit2, &SpinEdit3, &SpinEdit4}) {
        SetUpSpin(*spin, lowest, highest, 9);
    }
    auto* grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_row_spacing(6);
    grid->set_column_spacing(8);
    grid->attach(*MakeLabel("X"), 0, 0);
    grid->attach(SpinEdit1, 1, 0);
    grid->attach(*MakeLabel("width"), 2, 0);
    grid->attach(SpinEdit3, 3, 0);
    grid->attach(*MakeLabel("Y"), 0, 1);
    grid->attach(SpinEdit2, 1, 1);
    grid->attach(*MakeLabel("height"), 2, 1);
    grid->attach(SpinEdit4, 3, 1);
    Button4.set_label("Get current");
    grid->attach(Button4, 4, 1);
    TabSheet1.pack_start(*MakeGroupBox(" Selection specifications ", *grid), Gtk::PACK_SHRINK);

    Label1.set_text(
        "Tip : You can set the specifications based on current selected region by pressing \"Get current\" button.");
    Label1.set_line_wrap(true);
    Label1.set_max_width_chars(70);
    Label1.set_xalign(0);
    TabSheet1.pack_start(Label1, Gtk::PACK_SHRINK);
}

void TForm3::BuildOutputPage() {
    TabSheet2.set_spacing(8);
    TabSheet2.set_border_width(10);
    AddHeading(TabSheet2, "Output setup", "document-save-symbolic");

    auto* pathRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    // Typing is blocked, so the path changes only through Put and the folder chosen in
    // Button5Click.
    ePath.set_editable(false);
    Button5.set_label("Browse");
    pathRow->pack_start(*MakeLabel("Path :"), Gtk::PACK_SHRINK);
    pathRow->pack_start(ePath, Gtk::PACK_EXPAND_WIDGET);
    pathRow->pack_start(Button5, Gtk::PACK_SHRINK);
    TabSheet2.pack_start(*pathRow, Gtk::PACK_SHRINK);

    Gtk::RadioButton::Group formats = rbPDF.get_group();
    // FormatNone_ joins the group here but is missing from the packing loop below, which is what
    // keeps it hidden. A new format button needs an entry in both loops.
    for (Gtk::RadioButton* member : {&rbJPG, &rbBMP, &rbGIF, &FormatNone_}) member->set_group(formats);
    rbPDF.set_label("PDF (Many pages to one file)");
    rbJPG.set_label("JPG (Single page)");
    rbBMP.set_label("BMP (Single page)");
    rbGIF.set_label("GIF");
    auto* formatBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    for (Gtk::RadioButton* member : {&rbPDF, &rbJPG, &rbBMP, &rbGIF}) formatBox->pack_start(*member, Gtk::PACK_SHRINK);
    TabSheet2.pack_start(*MakeGroupBox(" File format ", *formatBox), Gtk::PACK_SHRINK);

    Gtk::RadioButton::Group naming = rbAutomatically.get_group();
    rbManually.set_group(naming);
    NamingNone_.set_group(naming);
    rbAutomatically.set_label("Automatically (datetime and resp. page name)");
    rbManually.set_label("Manually");
    auto* namingBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    namingBox->pack_start(rbAutomatically, Gtk::PACK_SHRINK);
    namingBox->pack_start(rbManually, Gtk::PACK_SHRINK);
    TabSheet2.pack_start(*MakeGroupBox(" Filename selection ", *namingBox), Gtk::PACK_SHRINK);
}

void TForm3::BuildAdvancedPage() {
    TabSheet3.set_spacing(6);
    TabSheet3.set_border_width(10);
    AddHeading(TabSheet3, "Advanced settings", "preferences-system-symbolic");

    auto* top = Gtk::make_managed<Gtk::Grid>();
    top->set_column_spacing(8);
    top->set_row_spacing(4);
    tbQuality.set_range(1, 100);
    tbQuality.set_increments(1, 10);
    tbQuality.set_digits(0);
    // The number is not drawn, so the user judges the quality by the bar's position between
    // "worst" and "best".
    tbQuality.set_draw_value(false);
    tbQuality.set_hexpand(true);
    for (int tick = 10; tick <= 100; tick += 10) tbQuality.add_mark(tick, Gtk::POS_TOP, "");
    auto* qualityRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    qualityRow->pack_start(*MakeLabel("worst"), Gtk::PACK_SHRINK);
    qualityRow->pack_start(tbQuality, Gtk::PACK_EXPAND_WIDGET);
    qualityRow->pack_start(*MakeLabel("best"), Gtk::PACK_SHRINK);
    top->attach(*MakeLabel("Compression quality"), 0, 0);
    top->attach(*qualityRow, 0, 1);

    // The order of the entries is the meaning of PDFPaperSize, because Put and Take exchange the
    // bare row index: 0 is the capture size, 2 is A4 and 4 is A6. Inserting or moving an entry
    // would change what stored values stand for.
    for (const char* entry : {"Corresponding to capture size", "A3", "A4", "A5", "A6"}) cbSize.append(entry);
    cbSize.set_valign(Gtk::ALIGN_CENTER);
    top->attach(*MakeLabel("PDF Paper Size"), 1, 0);
    top->attach(cbSize, 1, 1);
    TabSheet3.pack_start(*top, Gtk::PACK_SHRINK);

    TabSheet3.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    TabSheet3.pack_start(*MakeLabel("Custom header (leave blank if you do not want to include a header)"),
                         Gtk::PACK_SHRINK);
    TabSheet3.pack_start(eHeader, Gtk::PACK_SHRINK);
    auto* hint = MakeLabel(
        "[url] - represents URL, [title] - page title, [date] - date (current system locale), [time] - time");
    hint->set_line_wrap(true);
    hint->set_max_width_chars(80);
    hint->set_xalign(0);
    TabSheet3.pack_start(*hint, Gtk::PACK_SHRINK);

    // These sizes are only suggestions. The field also takes typed text, which is why FormClose
    // checks it.
    for (const char* size : {"4", "6", "8", "10", "11", "12", "14", "18", "24", "32", "48", "64"}) {
        cbFontSize.append(size);
    }
    cbFontSize.get_entry()->set_width_chars(4);
    fFont.SetPreviewText("Quoralt - custom header");
    fFont.SetPreviewWidth(240);
    fFont.SetPreviewHeight(60);
    fFont.SetFontTypes(TscFontTypes::All());
    fFont.SetItemHeight(18);
    fFont.SetDropDownCount(12);
    fFont.set_size_request(185, 24);
    fFont.Loaded();  // the font list is filled while the dialog is made
    auto* fontRow = Gtk::make_managed<Gtk::Grid>();
    fontRow->set_column_spacing(8);
    fontRow->attach(*MakeLabel("Font"), 0, 0);
    fontRow->attach(fFont, 0, 1);
    fontRow->attach(*MakeLabel("Size"), 1, 0);
    fontRow->attach(cbFontSize, 1, 1);
    fontRow->attach(*MakeLabel("Foreground"), 2, 0);
    fontRow->attach(cbForeground, 2, 1);
    fontRow->attach(*MakeLabel("Background"), 3, 0);
    fontRow->attach(cbBackground, 3, 1);
    TabSheet3.pack_start(*fontRow, Gtk::PACK_SHRINK);

    TabSheet3.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    TabSheet3.pack_start(*MakeLabel("Webpage download timeout (usefull for grabbing from the list)"),
                         Gtk::PACK_SHRINK);
    // The lower limit 0 is also the value the label describes as infinite, and SpinEditValue
    // returns it for text that is not a number.
    SetUpSpin(SpinEdit5, 0, 65535, 6);
    auto* timeoutRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    timeoutRow->pack_start(SpinEdit5, Gtk::PACK_SHRINK);
    timeoutRow->pack_start(*MakeLabel("seconds (0 - infinite)"), Gtk::PACK_SHRINK);
    TabSheet3.pack_start(*timeoutRow, Gtk::PACK_SHRINK);
}

void TForm3::ShowSettings() {
    // Answering no leaves everything as it was: the document stays open, the dialog is not shown
    // and the availability rule is not applied. After a yes the document is closed before the
    // dialog appears, and it stays closed whatever is edited.
    if (Host_.PdfOpen()) {
        if (!Prompts_.AskYesNo(kPdfQuestion)) return;
        Host_.ClosePdfForSettings();
    }
    // The dialog object outlives a single showing and the notebook remembers its last page, so the
    // first page is selected again each time.
    PageControl1.set_current_page(0);
    run();  // the response handler runs FormClose and hides the dialog
    // Runs after run() has returned, so the commands are set from the state left by both the PDF
    // closing and the dialog.
    Host_.ApplyAvailabilityRule();
}

void TForm3::Button4Click() {
    const auto selection = Host_.CurrentSelection();
    // Without a selection the user gets a notice, and the fields and the chosen mode stay as they
    // were.
    if (!selection) {
        Prompts_.ShowNotice(kNoSelection);
        return;
    }
    SpinEdit1.set_value(selection->X1);
    SpinEdit2.set_value(selection->Y1);
    SpinEdit3.set_value(selection->X2);
    SpinEdit4.set_value(selection->Y2);
    // Taking over a selection also chooses the automatic mode, which switches rbManSelection off
    // through their group.
    rbAutoSelect.set_active(true);
}

void TForm3::Button5Click() {
    // The current path is offered as the starting folder. When no folder comes back, the path is
    // left alone.
    if (auto folder = Prompts_.AskFolder("Browse for Folder", ePath.get_text())) ePath.set_text(*folder);
}

void TForm3::FormClose() {
    // Rewrites the typed font size as a plain whole number, or as "12" when it does not parse:
    // "abc" becomes "12", while "13" stays although it is not in the list. Put and Take pass the
    // text through unchecked, so this is the only place that tidies it.
    const auto size = ParseWholeNumber(FontSizeText(cbFontSize));
    cbFontSize.get_entry()->set_text(size ? std::to_string(*size) : "12");
}

void TForm3::Put(const Settings& values, SettingId id) {
    // Sets the one control that belongs to the given setting and leaves the other settings alone,
    // apart from the rest of a radio group. Numeric controls clamp to their ranges, so a Quality
    // of 0 shows as 1 and Take then returns 1. The switch has no default, which lets compilers
    // warn when a new SettingId lacks a case. A new setting needs a case here and a matching line
    // in Take.
    switch (id) {
        case SettingId::Manually: SetChoice(rbManually, NamingNone_, values.Manually); break;
        case SettingId::ManSelection: SetChoice(rbManSelection, SelectionNone_, values.ManSelection); break;
        case SettingId::AutoSelect: SetChoice(rbAutoSelect, SelectionNone_, values.AutoSelect); break;
        case SettingId::SelX1: SpinEdit1.set_value(values.SelX1); break;
        case SettingId::SelY1: SpinEdit2.set_value(values.SelY1); break;
        case SettingId::SelX2: SpinEdit3.set_value(values.SelX2); break;
        case SettingId::SelY2: SpinEdit4.set_value(values.SelY2); break;
        case SettingId::Path: ePath.set_text(values.Path); break;
        case SettingId::PDF: SetChoice(rbPDF, FormatNone_, values.PDF); break;
        case SettingId::JPG: SetChoice(rbJPG, FormatNone_, values.JPG); break;
        case SettingId::BMP: SetChoice(rbBMP, FormatNone_, values.BMP); break;
        case SettingId::GIF: SetChoice(rbGIF, FormatNone_, values.GIF); break;
        case SettingId::Automatically: SetChoice(rbAutomatically, NamingNone_, values.Automatically); break;
        case SettingId::Quality: tbQuality.set_value(values.Quality); break;
        case SettingId::Header: eHeader.set_text(values.Header); break;
        case SettingId::FontName: fFont.RestoreFontName(values.FontName); break;
        case SettingId::FontSize: cbFontSize.get_entry()->set_text(values.FontSize); break;
        case SettingId::ForegroundColor: cbForeground.SetSelected(values.ForegroundColor); break;
        case SettingId::BackgroundColor: cbBackground.SetSelected(values.BackgroundColor); break;
        case SettingId::PDFPaperSize: cbSize.set_active(values.PDFPaperSize); break;
        case SettingId::DownloadTimeout: SpinEdit5.set_value(values.DownloadTimeout); break;
    }
}

Settings TForm3::Take() const {
    // Reads the controls without changing them. At most one flag per choice group comes out true,
    // and all of a group's flags are false when its hidden button is active.
    Settings values;
    values.Manually = rbManually.get_active();
    values.ManSelection = rbManSelection.get_active();
    values.AutoSelect = rbAutoSelect.get_active();
    values.SelX1 = SpinEditValue(SpinEdit1);
    values.SelY1 = SpinEditValue(SpinEdit2);
    values.SelX2 = SpinEditValue(SpinEdit3);
    values.SelY2 = SpinEditValue(SpinEdit4);
    values.Path = ePath.get_text();
    values.PDF = rbPDF.get_active();
    values.JPG = rbJPG.get_active();
    values.BMP = rbBMP.get_active();
    values.GIF = rbGIF.get_active();
    values.Automatically = rbAutomatically.get_active();
    values.Quality = TrackBarPosition(tbQuality);
    values.Header = eHeader.get_text();
    values.FontName = fFont.FontName();
    values.FontSize = FontSizeText(cbFontSize);
    values.ForegroundColor = cbForeground.Selected();
    values.BackgroundColor = cbBackground.Selected();
    // The row number is -1 when no entry is chosen, and set_active(-1) in Put restores that same
    // state.
    values.PDFPaperSize = cbSize.get_active_row_number();
    values.DownloadTimeout = SpinEditValue(SpinEdit5);
    return values;
}

}  // namespace quoralt
