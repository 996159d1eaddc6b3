#pragma once

#include <chrono>
#include <functional>

namespace quoralt {

// Runs the default main context until done() is true or limit has passed;
// returns done(). Callers bound by a page's whole time pass its WaitBound's Cap(limit). Keyboard, mouse and
// close requests that arrive meanwhile are held back (see InputHoldOff) so that no user command runs inside
// the wait.
bool RunMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// While at least one InputHoldOff exists, keyboard, mouse and window-close
// events are kept back instead of being dispatched; when the last one ends
// they are put back into the queue in their order. Motion is dropped.
class InputHoldOff {
public:
    InputHoldOff();
    ~InputHoldOff();
    InputHoldOff(const InputHoldOff&) = delete;
    InputHoldOff& operator=(const InputHoldOff&) = delete;
};

}  // namespace quoralt
