#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/Clock.h"

namespace quoralt {

// What the fields of a --name template stand for, for one address.
struct FileNameValues {
    std::string Host;  // the address's host and port, as given
    std::string Path;  // its path without the first "/", query or fragment
    std::size_t Number = 0;
    std::string Title;
    std::string Date;      // yyyy-mm-dd
    std::string Time;      // hh-mm-ss
    std::string Viewport;  // "390x844"
};

// The host and path fields of an address as given ("https://a.org:8080/x/y?q" gives
// "a.org:8080" and "x/y"); both empty for what has no "://".
FileNameValues AddressFields(std::string_view address);

// A --name template: text with the fields [host], [path], [n], [title], [date], [time]
// and [viewport] (letter case ignored). Brackets around anything else are text.
class FileNameTemplate {
public:
    // Throws Error for an empty template or a bracketed word that is no field, such as
    // "[hots]": a misspelt field would otherwise name every file alike.
    explicit FileNameTemplate(std::string_view text);

    // Whether every field is known before the page is loaded ([host], [path], [n],
    // [viewport]).
    bool KnownBeforeLoading() const;
    // Whether the name tells the viewport's size apart.
    bool NamesViewport() const;

    // The file name, without the format's extension: the fields filled in, then made
    // safe by SafeFileName.
    std::string Expand(const FileNameValues& values) const;

private:
    enum class Field { Text, Host, Path, Number, Title, Date, Time, Viewport };
    struct Piece {
        Field Kind;
        std::string Text;  // for Field::Text
    };
    std::vector<Piece> pieces_;
};

// [date] and [time]: "2009-07-21" and "14-05-09", which sort as they happened.
std::string DateField(const LocalDateTime& time);
std::string TimeField(const LocalDateTime& time);

// The longest name Expand gives, in bytes: a folder entry holds 255, which leaves room
// for the extension and a " (2)" that keeps an earlier file.
constexpr std::size_t LongestFileNameStem = 200;

// One entry of a folder, never a path: "/", "\", the characters other systems refuse
// (" * : < > ? |), control characters and bytes that are not UTF-8 become "_", as does
// a leading "." (so no "..", "." or hidden file); an empty name is "_"; a longer name
// is cut to LongestFileNameStem bytes between characters.
std::string SafeFileName(std::string_view name);

}  // namespace quoralt
