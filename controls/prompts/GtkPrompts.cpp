/*
 * Asks the user questions through modal GTK dialogs, each blocking its caller until it is
 * answered. Messages share RunMessage and file dialogs share PrepareChooser, which handle the
 * optional parent window and the centring. The file and folder calls return an empty optional when
 * the user backs out, so callers can tell this from a chosen path. Two string helpers adapt filter
 * patterns and complete file names.
 */
#include "controls/prompts/GtkPrompts.h"

#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/messagedialog.h>

namespace quoralt {

namespace {

int RunMessage(Gtk::Window* parent, const std::string& title, const std::string& text, Gtk::MessageType type,
               Gtk::ButtonsType buttons) {
    // The second argument turns markup off, so characters such as < and & in file names appear as
    // they are. The last one makes the box modal.
    Gtk::MessageDialog box(text, false, type, buttons, true);
    if (parent != nullptr) {
        box.set_transient_for(*parent);
    }
    box.set_title(title);
    box.set_position(Gtk::WIN_POS_CENTER);
    return box.run();
}

void PrepareChooser(Gtk::FileChooserDialog& dialog, Gtk::Window* parent, const FileDialogOptions& options) {
    if (parent != nullptr) {
        dialog.set_transient_for(*parent);
    }
    dialog.set_position(Gtk::WIN_POS_CENTER);
    // Limits the choice to files with a local path, because the callers read the result with
    // get_filename.
    dialog.set_local_only(true);
    for (const FileFilter& filter : options.Filters) {
        const auto gtkFilter = Gtk::FileFilter::create();
        gtkFilter->set_name(filter.Name);
        for (const std::string& pattern : filter.Patterns) {
            // GTK file patterns are case-sensitive on Linux, so without the expansion "*.png"
            // would hide SCAN.PNG.
            gtkFilter->add_pattern(CaseInsensitiveGlob(pattern));
        }
        dialog.add_filter(gtkFilter);
    }
    // A folder that has since disappeared is skipped, and the chooser starts at its own default.
    if (!options.InitialFolder.empty() && Glib::file_test(options.InitialFolder, Glib::FILE_TEST_IS_DIR)) {
        dialog.set_current_folder(options.InitialFolder);
    }
}

}  // namespace

std::string CaseInsensitiveGlob(const std::string& pattern) {
    std::string glob;
    for (const char c : pattern) {
        // Only ASCII letters are expanded; digits, wildcards and the bytes of UTF-8 characters
        // pass through unchanged. "*.png" becomes "*.[pP][nN][gG]".
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter) {
            // In ASCII the two cases differ by 0x20: setting that bit turns 'P' (0x50) into 'p'
            // (0x70), and subtracting it gives the capital back.
            const char lower = static_cast<char>(c | 0x20);
            glob += std::string("[") + lower + static_cast<char>(lower - 0x20) + "]";
        } else {
            glob += c;
        }
    }
    return glob;
}

std::string WithDefaultExtension(const std::string& fileName, const std::string& extension) {
    // The extension comes without its dot; "*" stands for any type, so there is nothing to append.
    if (extension.empty() || extension == "*") {
        return fileName;
    }
    // Looks at the last path component alone, so a dot in a folder name does not count:
    // "/a.b/scan" with "png" becomes "/a.b/scan.png". A name such as "scan.v2" already has a dot
    // and stays as typed.
    const std::string base = Glib::path_get_basename(fileName);
    if (base.find('.') != std::string::npos) {
        return fileName;
    }
    return fileName + "." + extension;
}

bool GtkPrompts::AskYesNo(const std::string& text) {
    // Closing the box or pressing Escape yields another response than YES and so counts as no.
    return RunMessage(parent_, "Confirm", text, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_YES_NO) ==
           Gtk::RESPONSE_YES;
}

void GtkPrompts::ShowNotice(const std::string& text) {
    RunMessage(parent_, ApplicationTitle, text, Gtk::MESSAGE_OTHER, Gtk::BUTTONS_OK);
}

void GtkPrompts::ShowError(const std::string& text) {
    RunMessage(parent_, ApplicationTitle, text, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK);
}

std::optional<std::string> GtkPrompts::AskOpenFile(const FileDialogOptions& options) {
    Gtk::FileChooserDialog dialog(options.Title, Gtk::FILE_CHOOSER_ACTION_OPEN);
    PrepareChooser(dialog, parent_, options);
    dialog.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
    dialog.add_button("_Open", Gtk::RESPONSE_ACCEPT);
    dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
    // The chooser only accepts files that exist.
    while (dialog.run() == Gtk::RESPONSE_ACCEPT) {
        const std::string name = dialog.get_filename();
        // A name that is empty or not a regular file does not end the call; the loop shows the
        // same dialog again until a file is chosen or the user cancels.
        if (!name.empty() && Glib::file_test(name, Glib::FILE_TEST_IS_REGULAR)) {
            return name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> GtkPrompts::AskSaveFile(const FileDialogOptions& options) {
    Gtk::FileChooserDialog dialog(options.Title, Gtk::FILE_CHOOSER_ACTION_SAVE);
    PrepareChooser(dialog, parent_, options);
    dialog.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
    dialog.add_button("_Save", Gtk::RESPONSE_ACCEPT);
    dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
    // Has the chooser itself ask before an existing file is replaced; this covers the name exactly
    // as the user entered it.
    dialog.set_do_overwrite_confirmation(true);
    if (!options.InitialName.empty()) {
        dialog.set_current_name(options.InitialName);
    }
    if (dialog.run() != Gtk::RESPONSE_ACCEPT) {
        return std::nullopt;
    }
    const std::string name = dialog.get_filename();
    if (name.empty()) {
        return std::nullopt;
    }
    const std::string completed = WithDefaultExtension(name, options.DefaultExtension);
    // The chooser asked about the name as typed; ask again for the completed one.
    if (completed != name && Glib::file_test(completed, Glib::FILE_TEST_EXISTS) &&
        !AskYesNo(Glib::path_get_basename(completed) + " already exists.\nDo you want to replace it?")) {
        return std::nullopt;
    }
    return completed;
}

std::optional<std::string> GtkPrompts::AskFolder(const std::string& title, const std::string& initialFolder) {
    Gtk::FileChooserDialog dialog(title, Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
    // Only the title and the start folder are filled in. With no filters given, PrepareChooser
    // adds none, and the suggested name and extension have no use when picking a folder.
    PrepareChooser(dialog, parent_, FileDialogOptions{title, initialFolder, {}, {}, {}});
    dialog.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
    dialog.add_button("_Select", Gtk::RESPONSE_ACCEPT);
    dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
    if (dialog.run() != Gtk::RESPONSE_ACCEPT) {
        return std::nullopt;
    }
    const std::string folder = dialog.get_filename();
    // The chooser can accept without having a local path to report; that is treated like a cancel.
    if (folder.empty()) {
        return std::nullopt;
    }
    return folder;
}

}  // namespace quoralt
