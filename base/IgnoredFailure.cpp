#include "base/IgnoredFailure.h"

#include <exception>
#include <iostream>

namespace quoralt {

void LogIgnoredFailure(std::string_view why) noexcept {
    try {
        std::string_view what = "unknown failure";
        try {
            if (const std::exception_ptr current = std::current_exception()) {
                std::rethrow_exception(current);
            }
            what = "no failure";
        } catch (const std::exception& failure) {
            std::clog << "quoralt: ignored (" << why << "): " << failure.what() << '\n';
            return;
        } catch (...) {
        }
        std::clog << "quoralt: ignored (" << why << "): " << what << '\n';
    } catch (...) {
        // The log itself failed; there is nowhere left to tell.
    }
}

}  // namespace quoralt
