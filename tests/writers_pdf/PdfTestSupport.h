/*
 * Helpers for tests that hand a finished PDF to command-line tools and look at the exit code, the
 * output or the files those tools leave.
 */
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace quoralt::testing {

inline std::string ReadWholeFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CommandResult {
    int ExitCode = -1;
    std::string Output;  // standard output only
};

// Runs a shell command; standard error goes to the test log.
inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    std::size_t n = 0;
    // Reads to the end before pclose, so the command is not cut off while still writing.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.Output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    // A shell ended by a signal has no exit code and reports -1, like a failed popen.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace quoralt::testing
