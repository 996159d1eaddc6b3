#include <type_traits>

#include "app/settings/ColourText.h"
#include "app/settings/RegistryStore.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "base/Error.h"
#include "base/IgnoredFailure.h"

namespace quoralt {
namespace {

// Reads one stored value into its field; throws Error when the read fails.
void ReadField(const RegistryStore& store, const SettingRow& row, Settings& values) {
    std::visit(
        [&](auto member) {
            using Field = std::remove_reference_t<decltype(values.*member)>;
            if constexpr (std::is_same_v<Field, bool>) {
                values.*member = store.ReadBool(row.Name);
            } else if constexpr (std::is_same_v<Field, OutputFormat>) {
                // As a radio group: true chooses this format; false unchooses it only
                // when it is the one chosen, leaving none.
                if (store.ReadBool(row.Name)) {
                    values.*member = row.Choice;
                } else if (values.*member == row.Choice) {
                    values.*member = OutputFormat::None;
                }
            } else if constexpr (std::is_same_v<Field, int32_t>) {
                values.*member = FitToRange(row, store.ReadInteger(row.Name));
            } else if constexpr (std::is_same_v<Field, std::string>) {
                std::string text = store.ReadString(row.Name);
                // A font name is stored with or without its kind ("Arial=TA").
                if (row.Id == SettingId::FontName) text = text.substr(0, text.find('='));
                values.*member = std::move(text);
            } else {
                values.*member = TextToColour(store.ReadString(row.Name));
            }
        },
        row.Field);
}

bool IsColour(const SettingRow& row) { return std::holds_alternative<Colour Settings::*>(row.Field); }

void WriteField(RegistryStore& store, const SettingRow& row, const Settings& values) {
    std::visit(
        [&](auto member) {
            using Field = std::remove_cvref_t<decltype(values.*member)>;
            if constexpr (std::is_same_v<Field, bool>) {
                store.WriteBool(row.Name, values.*member);
            } else if constexpr (std::is_same_v<Field, OutputFormat>) {
                store.WriteBool(row.Name, values.*member == row.Choice);
            } else if constexpr (std::is_same_v<Field, int32_t>) {
                store.WriteInteger(row.Name, values.*member);
            } else if constexpr (std::is_same_v<Field, std::string>) {
                store.WriteString(row.Name, values.*member);
            } else {
                store.WriteString(row.Name, ColourToText(values.*member));
            }
        },
        row.Field);
}

void LoadFromStore(SettingsControls& controls, const std::string& storeFile) {
    Settings values = DefaultSettings();
    controls.Put(values, SettingId::Path);
    controls.Put(values, SettingId::Header);

    const auto store = RegistryStore::OpenExisting(storeFile, kSettingsKeyPath);
    if (!store) return;

    bool mainFailed = false;
    bool coloursFailed = false;
    for (const SettingRow& row : SettingsTable()) {
        if (mainFailed) break;  // a failed main group skips every later group
        switch (row.Guard) {
            case LoadGuard::Main:
                try {
                    ReadField(*store, row, values);
                    controls.Put(values, row.Id);
                } catch (const Error&) {
                    // A missing or mistyped value ends the group as the original
                    // store did: the fields read so far stay, the rest keep defaults.
                    mainFailed = true;
                }
                break;
            case LoadGuard::Colours:
                if (coloursFailed) break;
                try {
                    // An empty colour text leaves the colour box as it is.
                    if (IsColour(row) && store->ReadString(row.Name).empty()) break;
                    ReadField(*store, row, values);
                    controls.Put(values, row.Id);
                } catch (const Error&) {
                    // An unreadable colour keeps it and the later colours at their defaults.
                    coloursFailed = true;
                }
                break;
            case LoadGuard::OwnKeep:
                try {
                    ReadField(*store, row, values);
                    controls.Put(values, row.Id);
                } catch (const Error&) {
                    // Missing in a store of an older version: the choice read before stands.
                }
                break;
            case LoadGuard::OwnFallback: {
                const Settings defaults;
                try {
                    ReadField(*store, row, values);
                } catch (const Error&) {
                    // A value with a guard of its own: missing or unreadable, it takes
                    // its default and the rest of the load goes on.
                    std::visit([&](auto member) { values.*member = defaults.*member; }, row.Field);
                }
                controls.Put(values, row.Id);
                break;
            }
        }
    }
}

}  // namespace

void LoadSettings(SettingsControls& controls) { LoadSettings(controls, SettingsStoreFile()); }

bool StoredSandboxChoice(const std::string& storeFile) {
    try {
        const auto store = RegistryStore::OpenExisting(storeFile, kSettingsKeyPath);
        return !store || store->ReadBool("Sandbox");
    } catch (const Error&) {
        return true;
    }
}

void LoadSettings(SettingsControls& controls, const std::string& storeFile) {
    try {
        LoadFromStore(controls, storeFile);
    } catch (...) {
        // The outer guard: the load never shows a failure (an unreadable file, no
        // memory); what was reached stays.
        LogIgnoredFailure("the settings load keeps what it reached");
    }
}

void SaveSettings(const SettingsControls& controls) { SaveSettings(controls, SettingsStoreFile()); }

void SaveSettings(const SettingsControls& controls, const std::string& storeFile) {
    SaveSettings(controls.Take(), storeFile);
}

void SaveSettings(const Settings& values, const std::string& storeFile) {
    auto store = RegistryStore::OpenOrCreate(storeFile, kSettingsKeyPath);
    if (!store) return;

    const auto order = SaveOrder();
    for (const SettingRow* row : order) {
        if (row->Save == SaveGroup::Main) WriteField(*store, *row, values);
    }
    store->Flush();

    try {
        for (const SettingRow* row : order) {
            if (row->Save == SaveGroup::Colours) WriteField(*store, *row, values);
        }
        store->Flush();
    } catch (const Error&) {
        // Colours that cannot be written are dropped without a word to the user:
        // the main group is already safe on disk.
        LogIgnoredFailure("the colours are dropped; the other settings are saved");
    }
}

}  // namespace quoralt
