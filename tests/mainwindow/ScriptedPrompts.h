/*
 * Takes the place of real dialog boxes in tests: yes/no questions and file dialogs draw on two
 * separate queues, front first, while question, notice and error texts pile up in order for the
 * test to compare. The queues must be filled before the action that asks.
 */
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "controls/prompts/Prompts.h"

namespace quoralt {

// Answers the program's boxes from a script and records what it was shown.
// A question with no scripted answer is answered No.
class ScriptedPrompts : public Prompts {
public:
    std::deque<bool> Answers;
    // A nullopt entry gives the caller the same answer as an empty queue but uses up a turn. Open,
    // save and folder dialogs share this one order.
    std::deque<std::optional<std::string>> FileAnswers;
    std::vector<std::string> Questions;
    std::vector<std::string> Notices;
    std::vector<std::string> Errors;

    bool AskYesNo(const std::string& text) override {
        Questions.push_back(text);
        if (Answers.empty()) {
            return false;
        }
        const bool answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void ShowNotice(const std::string& text) override { Notices.push_back(text); }
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    std::optional<std::string> AskOpenFile(const FileDialogOptions&) override { return NextFile(); }
    std::optional<std::string> AskSaveFile(const FileDialogOptions&) override { return NextFile(); }
    std::optional<std::string> AskFolder(const std::string&, const std::string&) override {
        return NextFile();
    }

    // File dialogs leave no record, so one that was shown does not turn this false.
    bool Silent() const { return Questions.empty() && Notices.empty() && Errors.empty(); }

private:
    std::optional<std::string> NextFile() {
        if (FileAnswers.empty()) {
            return std::nullopt;
        }
        auto answer = FileAnswers.front();
        FileAnswers.pop_front();
        return answer;
    }
};

}  // namespace quoralt
