#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "app/settings/Settings.h"

namespace quoralt {

// How the load treats a value it cannot read.
enum class LoadGuard {
    Main,         // ends the main group and skips every later group
    Colours,      // ends the colour group; the later groups still run
    OwnFallback,  // the field takes its default; the later groups still run
    OwnKeep,      // the control keeps what it has; the later groups still run
};

// How the load fits a number that was read into the field's range.
enum class RangeRule {
    Any,
    Clamp,          // moved to the nearer bound
    OutsideIsNone,  // anything outside becomes -1 (no entry chosen)
};

enum class SaveGroup {
    Main,     // a failure is shown and stops the save
    Colours,  // written after the main group; a failure is dropped
};

using SettingField = std::variant<bool Settings::*, int32_t Settings::*, std::string Settings::*,
                                  Colour Settings::*, OutputFormat Settings::*>;

// One stored value: name, field, range, and its place in the load and the save.
struct SettingRow {
    SettingId Id;
    const char* Name;
    SettingField Field;
    RangeRule Range = RangeRule::Any;
    int32_t Min = 0;
    int32_t Max = 0;
    LoadGuard Guard = LoadGuard::Main;
    SaveGroup Save = SaveGroup::Main;
    int SaveRank = 0;  // the save writes in rising rank
    // The format a value of the format group stands for: stored true when it is the one chosen.
    OutputFormat Choice = OutputFormat::None;
};

// Every setting, in the order in which the load reads them.
std::span<const SettingRow> SettingsTable();

// The rows in the order in which the save writes them.
std::vector<const SettingRow*> SaveOrder();

// The stored form of a number read for `row`, fitted into its range.
int32_t FitToRange(const SettingRow& row, int32_t value);

// Every field at its default; Path is the default output folder.
Settings DefaultSettings();

// The store's key.
inline constexpr const char* kSettingsKeyPath = "HKEY_CURRENT_USER\\Software\\Orvessa\\Quoralt";

}  // namespace quoralt
