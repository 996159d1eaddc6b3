#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quoralt {

// One filter of a file dialog, e.g. {"PDF files (*.pdf)", {"*.pdf"}}.
struct FileFilter {
    std::string Name;
    std::vector<std::string> Patterns;
};

struct FileDialogOptions {
    std::string Title;
    std::string InitialFolder;
    std::string InitialName;
    std::vector<FileFilter> Filters;
    std::string DefaultExtension;  // without the dot; added when the name has none
};

// Everything the program asks of or tells the user in a box. The GTK
// implementation shows real dialogs; tests answer through a scripted one.
class Prompts {
public:
    virtual ~Prompts() = default;
    // A question with the confirmation icon and Yes and No; true only for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // A plain notice: no icon, the application title, one OK.
    virtual void ShowNotice(const std::string& text) = 0;
    // The standard error box: caption "Orvessa Quoralt", error icon, one OK.
    // The text is shown as given; use ErrorBoxText to prepare a failure's text.
    virtual void ShowError(const std::string& text) = 0;
    // File and folder pickers; nullopt when the user cancels.
    virtual std::optional<std::string> AskOpenFile(const FileDialogOptions& options) = 0;
    virtual std::optional<std::string> AskSaveFile(const FileDialogOptions& options) = 0;
    virtual std::optional<std::string> AskFolder(const std::string& title,
                                                 const std::string& initialFolder) = 0;
};

// The text of the standard error box: the failure's message with a full stop
// appended when its last character sorts after ".".
std::string ErrorBoxText(const std::string& message);

// Runs a handler so that no exception leaves it: a failure is shown in the
// standard error box and the rest of the handler does not run.
// Returns false when the handler failed.
bool GuardedCall(Prompts& prompts, const std::function<void()>& handler);

// Runs a handler whose failures are discarded on purpose (tool bar, start-up
// navigation, settings load); a failure is logged with `why`. Returns false when
// the handler failed.
bool SilentCall(const std::function<void()>& handler, std::string_view why);

}  // namespace quoralt
