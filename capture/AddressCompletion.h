#pragma once

#include <string>

namespace quoralt {

// Completes a typed address the way a browser does: one with a scheme stays
// as it is, an absolute path becomes a file:// address and anything else is
// taken as a host name and gets "http://". Surrounding white space is dropped.
// "localhost:8080/x" is a host with a port, not a scheme.
std::string CompleteAddress(const std::string& typed);

}  // namespace quoralt
