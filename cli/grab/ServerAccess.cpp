/*
 * Turns the sign-in and header options into checked values, and writes and reads them as the lines
 * that pass between the two processes. Parsing refuses control characters, and a line break is one
 * of them. That lets EncodeSecrets give each part a line of its own and DecodeSecrets split on
 * line breaks with no escaping. Headers go through ParseHttpHeader again when decoded, so both
 * ends apply the same rules.
 */
#include "cli/grab/ServerAccess.h"

#include <fstream>
#include <sstream>

#include "base/Error.h"

namespace quoralt {
namespace {

bool HasControlCharacter(const std::string& text) {
    for (const char c : text) {
        // A plain char may be signed: without the cast, UTF-8 bytes from 0x80 up could turn
        // negative, fall below 0x20 and count as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

// RFC 9110's token: the characters a header name may have.
bool IsToken(const std::string& text) {
    static const std::string Punctuation = "!#$%&'*+-.^_`|~";
    // The scan below finds nothing wrong with an empty text, so it is refused here; ": value"
    // therefore has no valid name.
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric && Punctuation.find(c) == std::string::npos) {
            return false;
        }
    }
    return true;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    // Both positions are inclusive, hence the + 1: " a b " has first 1 and last 3, which gives the
    // 3 characters "a b".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The first line of the file, without its line break.
std::string FirstLineOf(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    std::string line;
    // An empty file fails at getline and is reported as unreadable. A file whose first line is
    // blank passes and is refused later for having no colon.
    if (!file || !std::getline(file, line)) {
        throw Error("--authentication cannot read " + fileName, ErrorKind::FileAccess, fileName);
    }
    // Binary reading keeps the CR of a CRLF file; left in place, it would be refused as a control
    // character in the password.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace

SignIn ParseAuthentication(const std::string& value) {
    const bool fromFile = !value.empty() && value[0] == '@';
    const std::string text = fromFile ? FirstLineOf(value.substr(1)) : value;
    const std::string where = fromFile ? " (in " + value.substr(1) + ")" : "";
    // A user name cannot hold a colon in Basic authentication; the password may.
    const std::size_t colon = text.find(':');
    // The first colon splits, so "ann:a:b" gives user "ann" and password "a:b". An empty user is
    // refused, while "ann:" is taken with an empty password.
    if (colon == std::string::npos || colon == 0) {
        throw Error("--authentication wants USER:PASSWORD or @FILE" + where);
    }
    if (HasControlCharacter(text)) {
        throw Error("--authentication cannot hold control characters" + where);
    }
    return SignIn{text.substr(0, colon), text.substr(colon + 1)};
}

HttpHeader ParseHttpHeader(const std::string& value) {
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos) {
        throw Error("--http-header wants \"Name: value\"");
    }
    const std::string name = value.substr(0, colon);
    // The name is not trimmed, so "Accept : x" is refused for the space before its colon.
    if (!IsToken(name)) {
        // Only the name is shown: the value may be a secret.
        throw Error("--http-header wants a name of letters, digits and -" +
                    (HasControlCharacter(name) ? std::string() : ", not \"" + name + "\""));
    }
    // Trimming comes before the check, so tabs around the value are dropped while a tab inside it
    // is refused. An empty value is accepted.
    const std::string headerValue = Trimmed(value.substr(colon + 1));
    if (HasControlCharacter(headerValue)) {
        throw Error("--http-header " + name + " cannot hold control characters in its value");
    }
    return HttpHeader{name, headerValue};
}

std::string EncodeSecrets(const ServerSecrets& secrets) {
    std::string text;
    if (secrets.Authentication) {
        text += "user " + secrets.Authentication->User + "\n";
        text += "password " + secrets.Authentication->Password + "\n";
    }
    for (const HttpHeader& header : secrets.Headers) {
        text += "header " + header.Name + ": " + header.Value + "\n";
    }
    // The end line is written even when there are no secrets, because DecodeSecrets takes a text
    // without it as cut short.
    return text + SecretsEnd + "\n";
}

ServerSecrets DecodeSecrets(const std::string& text) {
    ServerSecrets secrets;
    std::istringstream lines(text);
    std::string line;
    bool ended = false;
    std::optional<std::string> user;
    // Reading stops at the end line; whatever follows it in the text is not looked at.
    while (!ended && std::getline(lines, line)) {
        const std::size_t space = line.find(' ');
        const std::string kind = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        // The whole line is compared, since the end line holds spaces itself and would otherwise
        // be split into a kind and a rest.
        if (line == SecretsEnd) {
            ended = true;
        } else if (kind == "user" && !user) {
            user = rest;
        } else if (kind == "password" && user && !secrets.Authentication) {
            // A password needs a user line before it and is taken once; a second one falls through
            // to the error.
            secrets.Authentication = SignIn{*user, rest};
        } else if (kind == "header") {
            secrets.Headers.push_back(ParseHttpHeader(rest));
        } else {
            throw Error("the worker was handed secrets it cannot read");
        }
    }
    // A user still waiting for its password is as incomplete as a text without its end line.
    if (!ended || (user && !secrets.Authentication)) {
        throw Error("the worker was handed secrets it cannot read");
    }
    return secrets;
}

}  // namespace quoralt
