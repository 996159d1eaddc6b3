#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/Prompts.h"

namespace quoralt::testing {

// Answers the program's boxes and dialogs from a script and records what it was
// asked and shown. A question without a scripted answer is answered No; a file
// or folder dialog without one is cancelled.
class ScriptedPrompts : public Prompts {
public:
    std::deque<bool> YesNoAnswers;
    std::deque<std::optional<std::string>> FileAnswers;    // open and save dialogs
    std::deque<std::optional<std::string>> FolderAnswers;  // folder dialogs
    std::vector<std::string> Questions;
    std::vector<std::string> Notices;
    std::vector<std::string> Errors;
    std::vector<FileDialogOptions> FileDialogs;
    std::vector<std::string> FolderStarts;  // the folder each folder dialog opened in

    bool AskYesNo(const std::string& text) override {
        Questions.push_back(text);
        return Next(YesNoAnswers).value_or(false);
    }
    void ShowNotice(const std::string& text) override { Notices.push_back(text); }
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    std::optional<std::string> AskOpenFile(const FileDialogOptions& options) override {
        FileDialogs.push_back(options);
        return Next(FileAnswers).value_or(std::nullopt);
    }
    std::optional<std::string> AskSaveFile(const FileDialogOptions& options) override {
        FileDialogs.push_back(options);
        return Next(FileAnswers).value_or(std::nullopt);
    }
    std::optional<std::string> AskFolder(const std::string&, const std::string& initialFolder) override {
        FolderStarts.push_back(initialFolder);
        return Next(FolderAnswers).value_or(std::nullopt);
    }

    // Nothing was asked or shown.
    bool Silent() const { return Questions.empty() && Notices.empty() && Errors.empty(); }

private:
    template <typename T>
    static std::optional<T> Next(std::deque<T>& answers) {
        if (answers.empty()) {
            return std::nullopt;
        }
        T answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

}  // namespace quoralt::testing
