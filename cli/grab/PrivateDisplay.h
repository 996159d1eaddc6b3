#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>

namespace quoralt {

// A virtual X display (Xvfb) of our own, for machines without one. It dies with this
// process even after a crash, and is stopped when the object goes.
class PrivateDisplay {
public:
    // Starts Xvfb on the first free display number with a 24-bit screen of at least
    // the given size and waits until it accepts clients. Throws Error when it cannot.
    static std::unique_ptr<PrivateDisplay> Start(int width, int height);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N", for DISPLAY.
    const std::string& Name() const { return name_; }

private:
    PrivateDisplay(pid_t pid, std::string name) : pid_(pid), name_(std::move(name)) {}

    pid_t pid_;
    std::string name_;
};

// True when DISPLAY or WAYLAND_DISPLAY names a display to use.
bool DisplayConfigured();

}  // namespace quoralt
