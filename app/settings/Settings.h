#pragma once

#include <cstdint>
#include <string>

#include "controls/colorbox/Colours.h"
#include "image/OutputFormat.h"

namespace quoralt {

// Every user option, one field per stored value, named after that value.
// The program holds one such value; the settings dialog edits a copy and hands
// it back, and the store loads it through the dialog's controls, which keep
// every value within what they can show.
struct Settings {
    bool Manually = false;     // naming group
    bool ManSelection = true;  // selection group
    bool AutoSelect = false;   // selection group
    int32_t SelX1 = 0;         // first corner of the automatic selection, image pixels
    int32_t SelY1 = 0;
    int32_t SelX2 = 0;  // second corner (not a width)
    int32_t SelY2 = 0;
    std::string Path;  // output folder; default: DefaultOutputFolder()
    // The format group: stored as six values, PDF, JPG, BMP, GIF, PNG and WebP, the chosen
    // one true (all false: none chosen).
    OutputFormat Format = OutputFormat::Pdf;
    bool Automatically = true;  // naming group
    int32_t Quality = 75;       // JPEG quality, 1 to 100
    std::string Header;         // header template; empty: no header
    std::string FontName = "Verdana";
    std::string FontSize = "12";  // text, rewritten as a whole number when the dialog closes
    Colour ForegroundColor = clBlack;
    Colour BackgroundColor = clWhite;
    int32_t PDFPaperSize = 0;     // 0 capture size, 1 A3, 2 A4, 3 A5, 4 A6; -1 none chosen
    int32_t DownloadTimeout = 0;  // seconds, 0 to 65535; 0 means never
    bool Preload = true;          // load the whole page (lazy content) before capturing
    int32_t LongPages = 0;        // on a sheet of paper: 0 fit on one sheet, 1 continue on further sheets
    bool CookiePopups = true;     // answer cookie pop-ups with "reject all" before capturing
    bool BlockAds = true;         // block what EasyList names as ads
    int32_t MaxWidth = 32767;     // the largest capture, CSS pixels; a larger page keeps its top left part
    int32_t MaxHeight = 250000;
    bool Sandbox = true;  // page processes in the engine's sandbox; read once, at start
    bool PdfText = true;  // PDF pages carry the page's words, links and headings
};

// The fields, in the order in which the load reads them.
enum class SettingId {
    Manually,
    ManSelection,
    AutoSelect,
    SelX1,
    SelY1,
    SelX2,
    SelY2,
    Path,
    PDF,
    JPG,
    BMP,
    GIF,
    Automatically,
    Quality,
    Header,
    FontName,
    FontSize,
    ForegroundColor,
    BackgroundColor,
    PDFPaperSize,
    DownloadTimeout,
    Preload,
    PNG,
    LongPages,
    CookiePopups,
    BlockAds,
    WebP,
    MaxWidth,
    MaxHeight,
    Sandbox,
    PdfText,
};

// The controls that hold the live settings (the settings dialog). The load
// puts values in one field at a time, so that a failing read leaves every
// control not yet reached as it was.
class SettingsControls {
public:
    virtual ~SettingsControls() = default;
    // Puts one field of `values` into its control; each of the format's ids puts
    // the whole format choice. FontName arrives without its "=" suffix.
    virtual void Put(const Settings& values, SettingId id) = 0;
    // The controls' current state, as the save writes it.
    virtual Settings Take() const = 0;
};

// Where the store file lives: Orvessa/Quoralt.reg in the user's
// configuration folder.
std::string SettingsStoreFile();

// Start-up: the stored settings into the controls. Shows nothing and never
// throws; a missing or unreadable store leaves the controls' defaults.
void LoadSettings(SettingsControls& controls);
void LoadSettings(SettingsControls& controls, const std::string& storeFile);

// Confirmed exit: the controls into the store. When the store cannot be
// opened or created nothing is written and nothing is thrown. When writing the
// main values fails it throws Error: the caller shows it and keeps the window
// open. A failure writing the colours is dropped.
void SaveSettings(const SettingsControls& controls);
void SaveSettings(const SettingsControls& controls, const std::string& storeFile);
void SaveSettings(const Settings& values, const std::string& storeFile);

// The stored Sandbox value alone, for the browser made before the window: true when
// the store or the value is missing or unreadable.
bool StoredSandboxChoice(const std::string& storeFile);

}  // namespace quoralt
