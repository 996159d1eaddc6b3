/*
 * Wraps handlers so that an exception becomes a false result, told to the user by one wrapper and
 * only to the log by the other.
 */
#include "base/Prompts.h"

#include <exception>

#include "base/IgnoredFailure.h"

namespace quoralt {

std::string ErrorBoxText(const std::string& message) {
    // Unsigned, so bytes from 0x80 up also count as after ".": "Disk full" gains a stop, "Done!"
    // does not.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
        return message + ".";
    }
    return message;
}

bool GuardedCall(Prompts& prompts, const std::function<void()>& handler) {
    std::string failure;
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "Unknown error";
    }
    try {
        prompts.ShowError(ErrorBoxText(failure));
    } catch (...) {
        // Nothing may leave a GTK callback, not even a failing error box.
    }
    return false;
}

bool SilentCall(const std::function<void()>& handler, std::string_view why) {
    try {
        handler();
        return true;
    } catch (...) {
        // Must run inside the catch block, where std::current_exception still finds the failure.
        LogIgnoredFailure(why);
        return false;
    }
}

}  // namespace quoralt
