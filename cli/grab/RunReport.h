#pragma once

#include <string>

#include "cli/grab/AddressReport.h"

namespace quoralt {

// The kinds of failure a report names, in one word each.
namespace ErrorKinds {
inline constexpr const char* Network = "network";             // no answer, refused, DNS, TLS
inline constexpr const char* Timeout = "timeout";             // --max-wait or the stage's limit passed
inline constexpr const char* Http = "http";                   // 4xx or 5xx with --fail-on-http-error
inline constexpr const char* ProcessEnded = "process-ended";  // the page's process or the worker died
inline constexpr const char* Blank = "blank";                 // kept, but of one colour only
inline constexpr const char* Stopped = "stopped";             // abandoned by SIGINT or SIGTERM
inline constexpr const char* Skipped = "skipped";             // left out on purpose
inline constexpr const char* Refused = "refused";             // not an address, or a file line of a list
inline constexpr const char* Page = "page";                   // a click, the script or a wait failed
inline constexpr const char* Save = "save";                   // the capture or the file could not be made
}  // namespace ErrorKinds

// The address's record as one line of JSON (no line break): the fields the manual page
// lists. Text that is not UTF-8 has its bad bytes replaced by U+FFFD, so every line
// parses on its own.
std::string ReportRecordJson(const AddressReport& report);

}  // namespace quoralt
