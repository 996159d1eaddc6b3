#pragma once

#include <optional>
#include <string>

#include "cli/grab/AddressReport.h"

namespace quoralt {

// What the run's owner and its workers say over their channel, one line each.
// Worker to owner: Ready once its browser is up, then for each address "address N ..."
// and "stage NAME" as it goes, and RecordPrefix with the record as it ends.
// Owner to worker: the hand-over (secrets), then an AddressMessage for each address it
// is to capture, and End when there are no more.
inline constexpr const char* Ready = "ready";
inline constexpr const char* End = "end";
inline constexpr const char* RecordPrefix = "record ";
inline constexpr const char* AddressMessagePrefix = "capture ";

// Backslash, line feed and tab as two-character escapes, so any text fits one line.
std::string Escape(const std::string& text);
std::string Unescape(const std::string& text);

// One capture of the run: an address at one of the run's viewport sizes.
struct FedAddress {
    int Number = 0;  // its place in the run, from 1
    std::string Address;
    int View = 0;  // the size's place among the run's --viewport sizes, from 0
};
std::string AddressMessage(const FedAddress& address);
// nullopt for a line that is no address message.
std::optional<FedAddress> ParseAddressMessage(const std::string& line);

// The record as one line, and back. Decode throws Error on a line that is no record.
std::string EncodeRecord(const AddressReport& report);
AddressReport DecodeRecord(const std::string& line);

}  // namespace quoralt
