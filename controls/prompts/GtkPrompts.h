#pragma once

#include <gtkmm/window.h>

#include "base/Prompts.h"

namespace quoralt {

// The real boxes and file dialogs, modal, at the centre of the screen.
class GtkPrompts : public Prompts {
public:
    static constexpr const char* ApplicationTitle = "Orvessa Quoralt";

    // The window the boxes belong to; may be set later, or never.
    void SetParent(Gtk::Window* parent) { parent_ = parent; }

    bool AskYesNo(const std::string& text) override;
    void ShowNotice(const std::string& text) override;
    void ShowError(const std::string& text) override;
    std::optional<std::string> AskOpenFile(const FileDialogOptions& options) override;
    std::optional<std::string> AskSaveFile(const FileDialogOptions& options) override;
    std::optional<std::string> AskFolder(const std::string& title, const std::string& initialFolder) override;

private:
    Gtk::Window* parent_ = nullptr;
};

// A filter pattern that matches names in any letter case, as the patterns are meant
// ("*.PDF" also shows "a.pdf"): "*.pdf" becomes "*.[pP][dD][fF]".
std::string CaseInsensitiveGlob(const std::string& pattern);

// A file name with the default extension added when it has none.
std::string WithDefaultExtension(const std::string& fileName, const std::string& extension);

}  // namespace quoralt
