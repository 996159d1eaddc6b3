#pragma once

#include "app/dialogs/AboutDialog.h"

namespace quoralt::testing {

// What only a test looks at in the About box: its controls, by role. Program code
// reads and writes it through its public operations.
class AboutDialogProbe {
public:
    explicit AboutDialogProbe(AboutDialog& dialog) : dialog_(dialog) {}

    Gtk::Button& CloseButton() { return dialog_.closeButton_; }
    Gtk::Label& VersionLabel() { return dialog_.versionLabel_; }
    Gtk::Button& WebSiteButton() { return dialog_.webSiteButton_; }

private:
    AboutDialog& dialog_;
};

inline AboutDialogProbe Probe(AboutDialog& dialog) { return AboutDialogProbe(dialog); }

}  // namespace quoralt::testing
