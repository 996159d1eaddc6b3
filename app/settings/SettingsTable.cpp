/*
 * Drives both the load and the save of the settings from one table. Each row ties a stored name to
 * a Settings field, a range rule for FitToRange, a load guard and a save rank. The load walks
 * SettingsTable in row order; the save walks SaveOrder once per save group. Six rows share the
 * Format field and differ in Choice: with only PNG stored true, the PDF row turns the default Pdf
 * into None, the PNG row sets Png and the WebP row leaves it.
 */
#include "app/settings/SettingsTable.h"

#include <algorithm>
#include <array>

#include "app/settings/ProgramFolders.h"

namespace quoralt {
namespace {

using enum SettingId;

// Load order is the row order. The main group stops at its first failure;
// colours, paper size, time-out, preload, PNG, long pages, cookie pop-ups, ads, WebP, the capture ceiling,
// the sandbox and the PDF text each have a guard of their own, so a store written before a value existed
// loads every other value exactly as before.
const std::array<SettingRow, 31> kRows{{
    {Manually, "Manually", &Settings::Manually, RangeRule::Any, 0, 0, LoadGuard::Main, SaveGroup::Main, 13},
    {ManSelection, "ManSelection", &Settings::ManSelection, RangeRule::Any, 0, 0, LoadGuard::Main,
     SaveGroup::Main, 1},
    {AutoSelect, "AutoSelect", &Settings::AutoSelect, RangeRule::Any, 0, 0, LoadGuard::Main, SaveGroup::Main,
     2},
    {SelX1, "SelX1", &Settings::SelX1, RangeRule::Any, 0, 0, LoadGuard::Main, SaveGroup::Main, 3},
    {SelY1, "SelY1", &Settings::SelY1, RangeRule::Any, 0, 0, LoadGuard::Main, SaveGroup::Main, 4},
    {SelX2, "SelX2", &Settings::SelX2, RangeRule::Any, 0, 0, LoadGuard::Main, SaveGroup::Main, 5},
    {SelY2, "SelY2", &Settings::SelY2, RangeRule::Any, 0, 0, LoadGuard::Main, SaveGroup::Main, 6},
    {Path, "Path", &Settings::Path, RangeRule::Any, 0, 0, LoadGuard::Main, SaveGroup::Main, 7},
    {PDF, "PDF", &Settings::Format, RangeRule::Any, 0, 0, LoadGuard::Main, SaveGroup::Main, 8,
     OutputFormat::Pdf},
    {JPG, "JPG", &Settings::Format, RangeRule::Any, 0, 0, LoadGuard::Main, SaveGroup::Main, 9,
     OutputFormat::Jpg},
    {BMP, "BMP", &Settings::Format, RangeRule::Any, 0, 0, LoadGuard::Main, SaveGroup::Main, 10,
     OutputFormat::Bmp},
    {GIF, "GIF", &Settings::Format, RangeRule::Any, 0, 0, LoadGuard::Main, SaveGroup::Main, 11,
     OutputFormat::Gif},
    {Automatically, "Automatically", &Settings::Automatically, RangeRule::Any, 0, 0, LoadGuard::Main,
     SaveGroup::Main, 12},
    {Quality, "Quality", &Settings::Quality, RangeRule::Clamp, 1, 100, LoadGuard::Main, SaveGroup::Main, 14},
    {Header, "Header", &Settings::Header, RangeRule::Any, 0, 0, LoadGuard::Main, SaveGroup::Main, 17},
    {FontName, "FontName", &Settings::FontName, RangeRule::Any, 0, 0, LoadGuard::Main, SaveGroup::Main, 18},
    {FontSize, "FontSize", &Settings::FontSize, RangeRule::Any, 0, 0, LoadGuard::Main, SaveGroup::Main, 19},
    {ForegroundColor, "ForegroundColor", &Settings::ForegroundColor, RangeRule::Any, 0, 0, LoadGuard::Colours,
     SaveGroup::Colours, 20},
    {BackgroundColor, "BackgroundColor", &Settings::BackgroundColor, RangeRule::Any, 0, 0, LoadGuard::Colours,
     SaveGroup::Colours, 21},
    {PDFPaperSize, "PDFPaperSize", &Settings::PDFPaperSize, RangeRule::OutsideIsNone, 0, 4,
     LoadGuard::OwnFallback, SaveGroup::Main, 15},
    {DownloadTimeout, "DownloadTimeout", &Settings::DownloadTimeout, RangeRule::Clamp, 0, 65535,
     LoadGuard::OwnFallback, SaveGroup::Main, 16},
    {Preload, "Preload", &Settings::Preload, RangeRule::Any, 0, 0, LoadGuard::OwnFallback, SaveGroup::Main,
     22},
    {PNG, "PNG", &Settings::Format, RangeRule::Any, 0, 0, LoadGuard::OwnKeep, SaveGroup::Main, 23,
     OutputFormat::Png},
    {LongPages, "LongPages", &Settings::LongPages, RangeRule::Clamp, 0, 1, LoadGuard::OwnFallback,
     SaveGroup::Main, 24},
    {CookiePopups, "CookiePopups", &Settings::CookiePopups, RangeRule::Any, 0, 0, LoadGuard::OwnFallback,
     SaveGroup::Main, 25},
    {BlockAds, "BlockAds", &Settings::BlockAds, RangeRule::Any, 0, 0, LoadGuard::OwnFallback, SaveGroup::Main,
     26},
    {WebP, "WebP", &Settings::Format, RangeRule::Any, 0, 0, LoadGuard::OwnKeep, SaveGroup::Main, 27,
     OutputFormat::Webp},
    {MaxWidth, "MaxWidth", &Settings::MaxWidth, RangeRule::Clamp, 1, 100000000, LoadGuard::OwnFallback,
     SaveGroup::Main, 28},
    {MaxHeight, "MaxHeight", &Settings::MaxHeight, RangeRule::Clamp, 1, 100000000, LoadGuard::OwnFallback,
     SaveGroup::Main, 29},
    {Sandbox, "Sandbox", &Settings::Sandbox, RangeRule::Any, 0, 0, LoadGuard::OwnFallback, SaveGroup::Main,
     30},
    {PdfText, "PdfText", &Settings::PdfText, RangeRule::Any, 0, 0, LoadGuard::OwnFallback, SaveGroup::Main,
     31},
}};

}  // namespace

// The span refers to the static array, so it stays usable for the whole run. Moving a row changes
// what survives a failed read: when Quality is missing, Header, FontName and every later row are
// never read.
std::span<const SettingRow> SettingsTable() { return kRows; }

// Sorts pointers rather than rows, which leaves the table in load order. Manually, the first row,
// has rank 13 and is written right after Automatically with 12.
std::vector<const SettingRow*> SaveOrder() {
    std::vector<const SettingRow*> order;
    for (const SettingRow& row : kRows) order.push_back(&row);
    // std::sort may swap rows of equal rank, so each row needs a rank of its own; the table uses 1
    // to 31 without a repeat.
    std::sort(order.begin(), order.end(),
              [](const SettingRow* a, const SettingRow* b) { return a->SaveRank < b->SaveRank; });
    return order;
}

int32_t FitToRange(const SettingRow& row, int32_t value) {
    switch (row.Range) {
        case RangeRule::Clamp:
            // std::clamp needs Min no greater than Max. Quality, with 1 to 100, turns 0 into 1 and
            // 250 into 100.
            return std::clamp(value, row.Min, row.Max);
        case RangeRule::OutsideIsNone:
            // A paper size of 7 lies outside 0 to 4 and becomes -1; a stored -1 is outside too and
            // so comes back unchanged.
            return value < row.Min || value > row.Max ? -1 : value;
        case RangeRule::Any:
            // Min and Max are both 0 in these rows and are not looked at, so a negative corner
            // passes through unchanged.
            break;
    }
    return value;
}

Settings DefaultSettings() {
    Settings values;
    // The other defaults are the struct's own initialisers. A plain Settings has an empty Path, so
    // a caller that needs the folder must come through here.
    values.Path = DefaultOutputFolder();
    return values;
}

}  // namespace quoralt
