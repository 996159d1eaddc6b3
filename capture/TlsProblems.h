#pragma once

#include <gio/gio.h>

#include <string>

namespace quoralt {

// What GLib found wrong with a server's certificate, in words: "unknown issuer",
// "expired", several joined by commas.
std::string TlsProblemText(GTlsCertificateFlags problems);

}  // namespace quoralt
