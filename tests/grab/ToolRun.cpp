/*
 * Runs the grab tool as a child process for the tests and gathers what it writes to standard
 * error, its exit code and the time it took. The arguments and environment are laid out before the
 * fork; the child then only sets up its descriptors and folder and executes the tool. The parent
 * feeds the optional input, reads standard error line by line until it closes or the time limit
 * has passed, and reaps the child at the end. Further helpers run shell commands and find
 * processes by a variable in their environment.
 */
#include "tests/grab/ToolRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace quoralt::grabtest {
namespace {

// How the tool notes a failure it drops on purpose (base/IgnoredFailure).
constexpr const char* IgnoredNote = "quoralt: ignored (";

// Starts from this process's own variables and applies the options on top. The map keeps one value
// per name, so a set variable replaces the inherited one instead of standing beside it.
std::vector<std::string> ChildEnvironment(const ToolRunOptions& options) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) {
            variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const auto& [name, value] : options.Environment) {
        if (value) {
            variables[name] = *value;
        } else {
            variables.erase(name);
        }
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : variables) {
        result.push_back(name + "=" + value);
    }
    return result;
}

// The pointers lead into the given strings and end with the null that execve needs. The strings
// must outlive them and must not be changed meanwhile.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ToolResult RunGrabTool(const std::vector<std::string>& arguments, const ToolRunOptions& options) {
    std::vector<std::string> argv{QUORALT_GRAB};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = ChildEnvironment(options);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(envp);

    // Close-on-exec keeps the pipe ends themselves out of the tool; the copies made by dup2 do not
    // carry the flag and stay open. If the tool inherited the write end of its own input, it would
    // never see that input end.
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    int in[2] = {-1, -1};
    if (options.Input && ::pipe2(in, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        if (options.OwnProcessGroup) {
            ::setpgid(0, 0);
        }
        ::dup2(err[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(options.Input ? in[0] : null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        // Status 126 means the folder could not be entered and 127 that the tool could not be
        // executed, so both reach the test as exit codes.
        if (!options.WorkingFolder.empty() && ::chdir(options.WorkingFolder.c_str()) != 0) {
            ::_exit(126);
        }
        ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
        ::_exit(127);
    }
    ::close(err[1]);
    if (options.Input) {
        // Small enough for the pipe's buffer, so this cannot wait on the tool.
        ::close(in[0]);
        // A write may take only part of the text, so the loop goes on from what was written. An
        // interrupted write counts as zero bytes and is tried again.
        for (std::size_t written = 0; written < options.Input->size();) {
            const ssize_t count =
                ::write(in[1], options.Input->data() + written, options.Input->size() - written);
            if (count <= 0 && errno != EINTR) {
                break;
            }
            written += count > 0 ? static_cast<std::size_t>(count) : 0;
        }
        ::close(in[1]);
    }

    ToolResult result;
    std::string partial;
    bool killed = false;
    // The parent closed its own write end above, so the read reports the end once the tool and
    // everything that inherited its standard error are gone.
    for (;;) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed > options.Limit && !killed) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        if (killed && elapsed > options.Limit + std::chrono::seconds(5)) {
            break;  // a helper of the killed tool still holds the pipe
        }
        // Waits at most 100 ms at a time, so the limit is still checked while the tool prints
        // nothing.
        pollfd ready{err[0], POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::read(err[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        result.Err.append(buffer, static_cast<std::size_t>(got));
        partial.append(buffer, static_cast<std::size_t>(got));
        // A read can end in the middle of a line; the rest waits in partial until its newline
        // arrives. "ab\ncd" gives the line "ab" and keeps "cd".
        for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
            const std::string line = partial.substr(0, end);
            partial.erase(0, end + 1);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The callback below still gets the lines that are left out here.
            if (line.rfind(IgnoredNote, 0) != 0) {
                result.ErrLines.push_back(line);
            }
            if (options.OnErrLine) {
                options.OnErrLine(pid, line);
            }
        }
    }
    ::close(err[0]);
    // A last line without a newline is kept too.
    if (!partial.empty()) {
        result.ErrLines.push_back(partial);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A tool that was ended by a signal has no exit code, so it gives -1 as well, even if the
    // limit was not reached.
    result.ExitCode = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::pair<bool, std::string> Shell(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return {false, {}};
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    // pclose waits for the command to end and returns 0 only when it exited with status 0.
    return {::pclose(pipe) == 0, output};
}

// Within single quotes the shell takes spaces and dollar signs literally. The path must not hold a
// single quote itself.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::vector<int> ProcessesWith(const std::string& variable) {
    namespace fs = std::filesystem;
    std::vector<int> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        // Only the folders named by a number are processes.
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A process that has ended meanwhile, or whose environment may not be read, gives an empty
        // text and is passed over.
        std::ifstream environment(entry.path() / "environ", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(environment)),
                               std::istreambuf_iterator<char>());
        // A plain substring search: "A=1" is also found in "A=12", so the value should be
        // distinctive.
        if (text.find(variable) != std::string::npos) {
            found.push_back(std::stoi(name));
        }
    }
    return found;
}

}  // namespace quoralt::grabtest
