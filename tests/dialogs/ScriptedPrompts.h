/*
 * Answers the program's questions from queues filled in by a test and records the texts, so
 * dialogs can be tested without a user. Answers are used up from the front, one per question,
 * while the records keep growing until the test clears them.
 */
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "controls/prompts/Prompts.h"

namespace quoralt {

// Prompts answered from a script; records what the program asked or said.
class ScriptedPrompts : public Prompts {
public:
    std::deque<bool> YesNoAnswers;                         // missing answers are No
    std::deque<std::optional<std::string>> FolderAnswers;  // missing answers cancel
    std::vector<std::string> Questions;
    std::vector<std::string> Notices;
    std::vector<std::string> Errors;
    std::vector<std::string> FolderStarts;

    bool AskYesNo(const std::string& text) override {
        // Recorded before the queue is looked at, so a question without a scripted answer still
        // shows up in the test.
        Questions.push_back(text);
        if (YesNoAnswers.empty()) return false;
        const bool answer = YesNoAnswers.front();
        YesNoAnswers.pop_front();
        return answer;
    }
    void ShowNotice(const std::string& text) override { Notices.push_back(text); }
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    // Both file choosers act as cancelled and leave no record.
    std::optional<std::string> AskOpenFile(const FileDialogOptions&) override { return std::nullopt; }
    std::optional<std::string> AskSaveFile(const FileDialogOptions&) override { return std::nullopt; }
    std::optional<std::string> AskFolder(const std::string&, const std::string& initialFolder) override {
        // Keeps the start folder but not the first argument, so tests can check where browsing
        // began.
        FolderStarts.push_back(initialFolder);
        if (FolderAnswers.empty()) return std::nullopt;
        auto answer = FolderAnswers.front();
        FolderAnswers.pop_front();
        return answer;
    }
};

}  // namespace quoralt
