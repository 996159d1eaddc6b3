/*
 * Builds file names from a template such as "[n]-[host]". The constructor splits the text into
 * pieces, each either literal text or a field, and Expand fills them from a FileNameValues and
 * passes the joined result through SafeFileName. AddressFields supplies the host and path values,
 * DateField and TimeField the clock ones. Mistakes in a template are thrown at construction, so
 * Expand meets only known fields.
 */
#include "cli/grab/FileNameTemplate.h"

#include <array>
#include <utility>

#include "base/Error.h"
#include "base/Utf8.h"

namespace quoralt {
namespace {

// ASCII alone, whatever the locale, so the bytes of UTF-8 characters stay as they are.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = AsciiLower(c);
    }
    return lowered;
}

// Digits are left out, so "[1]" in a template is plain text and not an unknown field.
bool IsWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

bool RefusedInFileName(char c) {
    // char may be signed; without the cast, the bytes of UTF-8 characters could be negative and
    // pass for control characters.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
        return true;
    }
    switch (c) {
        case '/':
        case '\\':
        case '"':
        case '*':
        case ':':
        case '<':
        case '>':
        case '?':
        case '|':
            return true;
        default:
            return false;
    }
}

// C1 control characters, U+0080 to U+009F.
bool IsC1Control(std::string_view character) {
    // The upper bound is enough, since the second byte of a valid sequence is at least 0x80: C2 85
    // matches, C2 A0 does not.
    return character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xC2 &&
           static_cast<unsigned char>(character[1]) <= 0x9F;
}

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

// Without "://" all fields keep their defaults. A port stays in Host, and SafeFileName later turns
// its colon into "_": "localhost:8080" is written "localhost_8080".
FileNameValues AddressFields(std::string_view address) {
    FileNameValues values;
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) {
        return values;
    }
    std::string_view rest = address.substr(scheme + 3);
    // Query and fragment go first, so that a "/" or "@" inside them is not taken for the start of
    // the path or the end of a user name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    // A user name and password are no part of the site's name.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    values.Host = Lowered(authority);
    if (slash != std::string_view::npos) {
        // The first slash is dropped, so a path of "/a/b" is kept as "a/b" and "/" as empty text.
        values.Path = std::string(rest.substr(slash + 1));
    }
    return values;
}

FileNameTemplate::FileNameTemplate(std::string_view text) {
    if (text.empty()) {
        throw Error("--name wants a template such as \"[n]-[host]\"");
    }
    static const std::array<std::pair<const char*, Field>, 7> fields{{{"[host]", Field::Host},
                                                                      {"[path]", Field::Path},
                                                                      {"[n]", Field::Number},
                                                                      {"[title]", Field::Title},
                                                                      {"[date]", Field::Date},
                                                                      {"[time]", Field::Time},
                                                                      {"[viewport]", Field::Viewport}}};
    std::size_t at = 0;
    while (at < text.size()) {
        // A bracket that holds no word is literal: in "[[n]" the first word would be "[n", so one
        // "[" is stored as text and the scan goes on at "[n]", which is a field. An unclosed "["
        // and "[]" are text as well.
        if (text[at] == '[') {
            const std::size_t close = text.find(']', at);
            const std::string_view word =
                close == std::string_view::npos ? std::string_view{} : text.substr(at + 1, close - at - 1);
            bool isWord = !word.empty();
            for (const char c : word) {
                isWord = isWord && IsWordCharacter(c);
            }
            if (isWord) {
                const std::string bracketed = "[" + Lowered(word) + "]";
                Field kind = Field::Text;
                for (const auto& [name, field] : fields) {
                    if (bracketed == name) {
                        kind = field;
                    }
                }
                // A misspelt field is refused here; kept as text, it would silently end up in the
                // file names.
                if (kind == Field::Text) {
                    throw Error(
                        "--name knows no field " + std::string(text.substr(at, close - at + 1)) +
                        "; the fields are [host], [path], [n], [title], [date], [time] and [viewport]");
                }
                pieces_.push_back({kind, {}});
                at = close + 1;
                continue;
            }
        }
        // Consecutive literal characters share one piece; a new one is started only at the
        // beginning or after a field.
        if (pieces_.empty() || pieces_.back().Kind != Field::Text) {
            pieces_.push_back({Field::Text, {}});
        }
        pieces_.back().Text.push_back(text[at]);
        ++at;
    }
}

// The title comes from the loaded page, and date and time are treated as unknown until then too.
// With other fields alone, the name can be worked out in advance.
bool FileNameTemplate::KnownBeforeLoading() const {
    for (const Piece& piece : pieces_) {
        if (piece.Kind == Field::Title || piece.Kind == Field::Date || piece.Kind == Field::Time) {
            return false;
        }
    }
    return true;
}

bool FileNameTemplate::NamesViewport() const {
    for (const Piece& piece : pieces_) {
        if (piece.Kind == Field::Viewport) {
            return true;
        }
    }
    return false;
}

std::string FileNameTemplate::Expand(const FileNameValues& values) const {
    std::string name;
    for (const Piece& piece : pieces_) {
        switch (piece.Kind) {
            case Field::Text:
                name += piece.Text;
                break;
            case Field::Host:
                name += values.Host;
                break;
            case Field::Path:
                name += values.Path;
                break;
            case Field::Number:
                name += std::to_string(values.Number);
                break;
            case Field::Title:
                name += values.Title;
                break;
            case Field::Date:
                name += values.Date;
                break;
            case Field::Time:
                name += values.Time;
                break;
            case Field::Viewport:
                name += values.Viewport;
                break;
        }
    }
    // Applied to the whole name, not to each field, so the length limit and the rule for a leading
    // dot hold for the result. Slashes from a path or the template become "_", so "a/b" stays one
    // name and opens no subfolder.
    return SafeFileName(name);
}

std::string SafeFileName(std::string_view name) {
    std::string safe;
    std::size_t at = 0;
    while (at < name.size()) {
        // A length of 0 marks a byte that starts no valid sequence; it is replaced by "_" and
        // skipped singly, so the scan always moves on.
        const std::size_t length = Utf8SequenceLength(name, at);
        std::string_view character = length == 0 ? std::string_view("_") : name.substr(at, length);
        if ((length == 1 && RefusedInFileName(character[0])) || IsC1Control(character)) {
            character = "_";
        }
        // The limit counts bytes but is tested for whole characters, so the cut does not split a
        // UTF-8 sequence.
        if (safe.size() + character.size() > LongestFileNameStem) {
            break;
        }
        safe += character;
        at += length == 0 ? 1 : length;
    }
    if (safe.empty()) {
        return "_";
    }
    // A leading dot would hide the file on Unix-like systems, and "." and ".." name folders: ".."
    // becomes "_.".
    if (safe[0] == '.') {
        safe[0] = '_';
    }
    return safe;
}

// Year first and padded, so that names sort by date.
std::string DateField(const LocalDateTime& time) {
    return std::to_string(time.Year) + "-" + TwoDigits(time.Month) + "-" + TwoDigits(time.Day);
}

// Hyphens, because SafeFileName would replace colons: 9:05:07 gives "09-05-07".
std::string TimeField(const LocalDateTime& time) {
    return TwoDigits(time.Hour) + "-" + TwoDigits(time.Minute) + "-" + TwoDigits(time.Second);
}

}  // namespace quoralt
