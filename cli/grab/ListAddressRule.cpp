/*
 * Refuses list lines that lead to a file: address once completed, unless such addresses are
 * allowed.
 */
#include "cli/grab/ListAddressRule.h"

#include <algorithm>
#include <cctype>

#include "capture/AddressCompletion.h"

namespace quoralt {
namespace {

bool IsFileAddress(const std::string& address) {
    constexpr std::string_view scheme = "file:";
    return address.size() >= scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), address.begin(), [](char expected, char actual) {
               return expected == std::tolower(static_cast<unsigned char>(actual));
           });
}

}  // namespace

std::optional<std::string> ReasonListLineRefused(const std::string& line, bool allowFileUrls) {
    if (!allowFileUrls && IsFileAddress(CompleteAddress(line))) {
        return "file addresses in a list need --allow-file-urls";
    }
    return std::nullopt;
}

}  // namespace quoralt
