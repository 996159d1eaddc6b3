/*
 * Reads a list of web addresses from a file, tells which lines cannot be addresses, and makes
 * addresses fit for a log. ReadAddressListFile takes a shared lock, reads up to the end mark, and
 * passes the text to the sitemap parser or to ParseAddressList. Parsing judges nothing: lines are
 * kept as they are, and ReasonNotAnAddress is a separate question for the caller to ask. That
 * check and AddressForLog walk the text by UTF-8 sequence and share one notion of a control
 * character.
 */
#include "output/AddressList.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "base/Error.h"
#include "base/Utf8.h"
#include "output/SitemapList.h"

namespace quoralt {
namespace {

// Both ReadAll and ParseAddressList stop at this character, so text that did not come from a file
// is cut in the same way.
constexpr char kEndOfFile = 26;

// Covers C0, DEL and C1. Space (0x20) and no-break space (0xA0) lie just outside.
bool IsControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

bool StartsWithScript(std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return false;
    }
    const std::string_view scheme = "javascript:";
    // Guarantees that line[start + i] stays inside the line for all 11 characters of the scheme.
    if (line.size() - start < scheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = line[start + i];
        // Only A to Z are folded, by hand, so the outcome does not depend on the locale.
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i]) {
            return false;
        }
    }
    return true;
}

[[noreturn]] void ThrowInputOutputError(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            throw Error("File not found");
        case EACCES:
        case EPERM:
        // Comes from the non-blocking flock when another process holds an exclusive lock, and
        // reads to the user like any other refusal.
        case EWOULDBLOCK:
            throw Error("File access denied");
        default:
            throw Error("I/O error " + std::to_string(error));
    }
}

// Closes the file on every way out.
class ReadOnlyFile {
public:
    // O_CLOEXEC keeps the descriptor, and the lock tied to it, from passing to programs this
    // process starts.
    explicit ReadOnlyFile(const std::string& fileName) : fd_(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) {
            ThrowInputOutputError(errno);
        }
        // Others may read it meanwhile, but a writer holding it is refused, as we are.
        if (::flock(fd_, LOCK_SH | LOCK_NB) != 0) {
            ThrowInputOutputError(errno);
        }
    }
    ~ReadOnlyFile() { ::close(fd_); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    std::string ReadAll() const {
        std::string content;
        char buffer[65536];
        for (;;) {
            const ssize_t count = ::read(fd_, buffer, sizeof buffer);
            if (count < 0) {
                // A signal interrupted the read before any byte arrived; nothing is lost by asking
                // again.
                if (errno == EINTR) {
                    continue;
                }
                ThrowInputOutputError(errno);
            }
            // Zero means end of file. A read may return less than the buffer holds at any time, so
            // a short count alone does not end the loop.
            if (count == 0) {
                return content;
            }
            const std::string_view chunk(buffer, static_cast<std::size_t>(count));
            const std::size_t end = chunk.find(kEndOfFile);
            if (end != std::string_view::npos) {
                content.append(chunk.substr(0, end));
                return content;  // nothing after Ctrl+Z is read
            }
            content.append(chunk);
        }
    }

private:
    int fd_;
};

}  // namespace

std::optional<std::string> ReasonNotAnAddress(std::string_view line) {
    for (std::size_t at = 0; at < line.size();) {
        char32_t codePoint = 0;
        const std::size_t length = Utf8SequenceLength(line, at, &codePoint);
        // Zero marks a malformed sequence. Returning here also keeps the loop from standing still,
        // since at would not advance.
        if (length == 0) {
            return "Not an address: the line is not UTF-8 text";
        }
        if (IsControl(codePoint)) {
            return "Not an address: the line holds control characters";
        }
        at += length;
    }
    // Runs after the control check, so a leading tab has been refused already and only spaces need
    // skipping. An empty line passes both checks.
    if (StartsWithScript(line)) {
        return "Not a web address: script addresses (javascript:) are not loaded";
    }
    return std::nullopt;
}

std::string AddressForLog(std::string_view address) {
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < address.size(); ++characters) {
        // Counts characters of the address, not of the output: a control character shown as \x09
        // counts once. The test comes before the 201st character, so an address of exactly 200 is
        // shown whole, without an ellipsis.
        if (characters == MaxLoggedCharacters) {
            return shown + "\u2026";
        }
        char32_t codePoint = 0;
        const std::size_t length = Utf8SequenceLength(address, at, &codePoint);
        if (length == 0) {
            shown += "\uFFFD";
            // Skips one byte only, so reading picks up again at the next valid sequence; each bad
            // byte gets its own replacement mark.
            ++at;
        } else if (codePoint == '\n' || codePoint == '\r') {
            shown += ' ';  // a line break keeps the line one line
            at += length;
        } else if (IsControl(codePoint)) {
            static const char digits[] = "0123456789ABCDEF";
            // Two hex digits suffice because the highest control character is 0x9F: 0x85 gives 8
            // and 5, a tab gives 0 and 9.
            shown += "\\x";
            // C1 controls are shown by their code point, which fits in two digits.
            shown += digits[(codePoint >> 4) & 0xF];
            shown += digits[codePoint & 0xF];
            at += length;
        } else {
            shown.append(address.substr(at, length));
            at += length;
        }
    }
    return shown;
}

std::vector<std::string> ParseAddressList(std::string_view text) {
    const std::size_t end = text.find(kEndOfFile);
    if (end != std::string_view::npos) {
        text = text.substr(0, end);
    }
    std::vector<std::string> addresses;
    std::size_t at = 0;
    // The body runs once even for empty text, which gives the single empty address. The text
    // "a\r\n\nb" gives "a", "" and "b"; "a\n" gives only "a", because at has reached the end after
    // the line feed.
    do {
        std::string address;
        while (at < text.size() && text[at] != '\n') {
            // Every carriage return goes: before a line feed it is part of the line end,
            // elsewhere it is dropped and the line goes on.
            if (text[at] != '\r') {
                address.push_back(text[at]);
            }
            ++at;
        }
        addresses.push_back(std::move(address));
        if (at < text.size()) {
            ++at;  // past the line feed
        }
    } while (at < text.size());
    return addresses;
}

std::vector<std::string> ReadAddressListFile(const std::string& fileName) {
    // An empty name is reported as a missing file without asking the system.
    if (fileName.empty()) {
        ThrowInputOutputError(ENOENT);
    }
    // Stays open until the function returns, so the shared lock is held while the text is parsed
    // too.
    const ReadOnlyFile file(fileName);
    const std::string text = file.ReadAll();
    // A site's sitemap.xml lists its pages as well as lines do.
    if (LooksLikeSitemap(text)) {
        return ParseSitemap(text).Pages;
    }
    return ParseAddressList(text);
}

}  // namespace quoralt
