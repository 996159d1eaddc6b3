#pragma once

#include <optional>
#include <string>
#include <vector>

#include "capture/SiteAccess.h"

namespace quoralt {

// What quoralt-grab tells servers that it must never show: the sign-in and the extra
// headers (cookies, tokens). It travels from the relay to the worker over their
// channel, never on a command line, and is never printed.
struct ServerSecrets {
    std::optional<SignIn> Authentication;
    std::vector<HttpHeader> Headers;
};

// "USER:PASSWORD", or "@FILE" whose first line is that. Throws Error naming the option
// (never the value) when it cannot be taken.
SignIn ParseAuthentication(const std::string& value);

// "Name: value". Throws Error when the name is no HTTP token or either part holds a
// line break or another control character.
HttpHeader ParseHttpHeader(const std::string& value);

// The secrets as the relay writes them to the worker, ended by a line of its own, and
// back. Every part is free of line breaks (the parsers above make sure).
std::string EncodeSecrets(const ServerSecrets& secrets);
// Throws Error when the text is not what EncodeSecrets writes.
ServerSecrets DecodeSecrets(const std::string& text);
// The line that ends the secrets on the channel.
inline constexpr char SecretsEnd[] = "end of secrets";

}  // namespace quoralt
