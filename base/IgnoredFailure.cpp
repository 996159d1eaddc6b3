/*
 * Turns the exception being handled, if there is one, into a single line on std::clog and swallows
 * whatever fails on the way.
 */
#include "base/IgnoredFailure.h"

#include <exception>
#include <iostream>

namespace quoralt {
namespace {

void Log(std::string_view why, std::string_view what) {
    std::clog << "quoralt: ignored (" << why << "): " << what << '\n';
}

}  // namespace

void LogIgnoredFailure(std::string_view why) noexcept {
    try {
        const std::exception_ptr current = std::current_exception();
        if (!current) {
            Log(why, "no failure");
            return;
        }
        // Rethrowing lets the handlers sort the exception by type; one not derived from
        // std::exception offers no what() to print.
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& failure) {
            Log(why, failure.what());
        } catch (...) {
            Log(why, "unknown failure");
        }
    } catch (...) {
        // The log itself failed; there is nowhere left to tell.
    }
}

}  // namespace quoralt
