#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quoralt::grabtest {

struct ToolResult {
    int ExitCode = -1;  // -1 when it had to be killed
    std::string Err;
    // Standard error's lines, but for the notes of failures dropped on purpose
    // ("quoralt: ignored (...)"), which come and go with timing; Err keeps them.
    std::vector<std::string> ErrLines;
    double Seconds = 0;
};

struct ToolRunOptions {
    std::string WorkingFolder;
    // Variables to set; a value of nullopt removes the variable.
    std::map<std::string, std::optional<std::string>> Environment;
    // Killed after this long, so no test can hang on the tool.
    std::chrono::seconds Limit{90};
    // The tool leads a process group of its own, as a command started at a terminal
    // does, so a signal can be sent to the whole group (kill(-pid, ...)).
    bool OwnProcessGroup = false;
    // What the tool reads on standard input (a small text); unset: nothing (/dev/null).
    std::optional<std::string> Input;
    // Called with the child's pid for each line it writes to standard error.
    std::function<void(int pid, const std::string& line)> OnErrLine;
};

// What a shell command printed (standard output and error), and whether it succeeded.
std::pair<bool, std::string> Shell(const std::string& command);
// A path quoted for the shell.
std::string Quoted(const std::string& path);

// Every process still alive that carries the variable ("NAME=value") in its environment.
std::vector<int> ProcessesWith(const std::string& variable);

// Runs quoralt-grab with the arguments and collects its standard error.
ToolResult RunGrabTool(const std::vector<std::string>& arguments, const ToolRunOptions& options = {});

}  // namespace quoralt::grabtest
