/*
 * Reads and writes registry export text and holds it in memory as keys with typed raw values.
 * Parsing decodes the bytes to UTF-8, splits them into lines and goes through these with one
 * current key, to which value lines are added; one bad line refuses the whole file. Writing goes
 * the other way and picks for each value a form that the parser reads back to the same type and
 * bytes. Lookups go through EqualNoCase and search in order, so file order survives a read and a
 * write.
 */
#include "app/settings/RegistryFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/settings/Utf16.h"

namespace quoralt {

bool EqualNoCase(const std::string& a, const std::string& b) {
    // The size check comes first because std::equal reads as many characters from b as a has. The
    // casts matter since std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

RegValue RegValue::Dword(uint32_t value) {
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    return {REG_DWORD,
            {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
             static_cast<uint8_t>(value >> 24)}};
}

uint32_t RegValue::DwordBits() const {
    uint32_t bits = 0;
    // Data shorter than four bytes leaves the high bits zero, so 01 02 gives 0x0201; bytes after
    // the fourth are ignored.
    for (std::size_t i = 0; i < 4 && i < Data.size(); ++i) {
        bits |= static_cast<uint32_t>(Data[i]) << (8 * i);
    }
    return bits;
}

RegValue RegValue::Text(const std::string& utf8, uint32_t type) {
    RegValue value{type, Utf8ToUtf16Le(utf8)};
    // The two zero bytes are the closing UTF-16 NUL, so "A" is stored as 41 00 00 00 and an empty
    // text as 00 00.
    value.Data.push_back(0);
    value.Data.push_back(0);
    return value;
}

const RegValue* RegKey::Find(const std::string& name) const {
    for (const auto& [valueName, value] : Values) {
        if (EqualNoCase(valueName, name)) return &value;
    }
    return nullptr;
}

void RegKey::Set(const std::string& name, RegValue value) {
    for (auto& [valueName, existing] : Values) {
        if (EqualNoCase(valueName, name)) {
            // Replacing in place keeps the value's position and the spelling its name first had.
            existing = std::move(value);
            return;
        }
    }
    Values.emplace_back(name, std::move(value));
}

void RegKey::Remove(const std::string& name) {
    std::erase_if(Values, [&](const auto& entry) { return EqualNoCase(entry.first, name); });
}

const RegKey* RegistryFile::Find(const std::string& path) const {
    for (const RegKey& key : Keys) {
        if (EqualNoCase(key.Path, path)) return &key;
    }
    return nullptr;
}

RegKey& RegistryFile::FindOrAdd(const std::string& path) {
    for (RegKey& key : Keys) {
        if (EqualNoCase(key.Path, path)) return key;
    }
    // The returned reference points into the vector and lasts only until Keys grows or loses an
    // element. Callers must fetch it again after either.
    Keys.push_back(RegKey{path, {}});
    return Keys.back();
}

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Reads a quoted string starting at text[pos] == '"'; only \\ and \" are escapes.
std::optional<std::string> ReadQuoted(const std::string& text, size_t& pos) {
    // On success pos is left just after the closing quote, so the caller can go on from there; on
    // failure it may stand anywhere in the text.
    if (pos >= text.size() || text[pos] != '"') return std::nullopt;
    std::string out;
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\') {
            if (pos + 1 >= text.size() || (text[pos + 1] != '\\' && text[pos + 1] != '"'))
                return std::nullopt;
            // Steps over the backslash and takes the character after it, so an escaped quote does
            // not end the string.
            out += text[++pos];
        } else {
            out += c;
        }
    }
    return std::nullopt;  // no closing quote: a cut line
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<uint32_t> ParseHexNumber(const std::string& text, size_t maxDigits) {
    // The digit limit keeps the shifts below within 32 bits; callers pass 2 or 8.
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const int digit = HexValue(c);
        if (digit < 0) return std::nullopt;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return value;
}

// "00,1a,ff" (spaces allowed around the commas); empty text is no bytes.
std::optional<std::vector<uint8_t>> ParseHexBytes(const std::string& text) {
    std::vector<uint8_t> bytes;
    const std::string trimmed = Trim(text);
    if (trimmed.empty()) return bytes;
    size_t start = 0;
    while (true) {
        const size_t comma = trimmed.find(',', start);
        const std::string item =
            Trim(trimmed.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // Exactly two digits are wanted, so an empty item, as in "00,,01" or after a last comma,
        // refuses the whole list.
        if (item.size() != 2) return std::nullopt;
        const auto value = ParseHexNumber(item, 2);
        if (!value) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(*value));
        if (comma == std::string::npos) return bytes;
        start = comma + 1;
    }
}

// The data part after "=": a quoted string, dword:, hex: or hex(n):.
// nullopt for malformed data; a value of type REG_NONE with `deleted` for "-".
std::optional<RegValue> ParseData(const std::string& text, bool& deleted) {
    deleted = false;
    if (text == "-") {
        deleted = true;
        return RegValue{};
    }
    if (!text.empty() && text[0] == '"') {
        size_t pos = 0;
        auto quoted = ReadQuoted(text, pos);
        // Only blanks may follow the closing quote.
        if (!quoted || !Trim(text.substr(pos)).empty()) return std::nullopt;
        return RegValue::Text(*quoted);
    }
    const auto colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string kind = text.substr(0, colon);
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string rest = text.substr(colon + 1);
    if (kind == "dword") {
        // Always eight digits: fewer means a cut file.
        const std::string digits = Trim(rest);
        if (digits.size() != 8) return std::nullopt;
        const auto value = ParseHexNumber(digits, 8);
        if (!value) return std::nullopt;
        return RegValue::Dword(*value);
    }
    uint32_t type;
    if (kind == "hex") {
        type = REG_BINARY;
    } else if (kind.size() > 5 && kind.starts_with("hex(") && kind.back() == ')') {
        // For "hex(2)", six characters long, this takes one character from index 4: "2". The
        // length check above has already refused "hex()". The number need not be one of RegType,
        // so values of other types are kept as well.
        const auto number = ParseHexNumber(kind.substr(4, kind.size() - 5), 8);
        if (!number) return std::nullopt;
        type = *number;
    } else {
        return std::nullopt;
    }
    auto bytes = ParseHexBytes(rest);
    if (!bytes) return std::nullopt;
    return RegValue{type, std::move(*bytes)};
}

// The text as UTF-8: a UTF-8 byte-order mark is dropped, UTF-16 with its
// mark is converted. nullopt for binary data (a NUL, malformed UTF-8).
std::optional<std::string> DecodeFileText(const std::string& bytes) {
    std::string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // UTF-16 code units are two bytes each, so an odd length means the file was cut.
        if (bytes.size() % 2 != 0) return std::nullopt;
        text = Utf16LeToUtf8(std::vector<uint8_t>(bytes.begin() + 2, bytes.end()), false);
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        text = bytes.substr(3);
    } else {
        text = bytes;
    }
    // Checked after conversion, so the same test covers both encodings.
    if (text.find('\0') != std::string::npos || !IsValidUtf8(text)) return std::nullopt;
    // Every line ends with a line break; text after the last one means a cut file.
    const auto lastBreak = text.find_last_of('\n');
    // Without a line break the whole text is the tail, so a file of one unfinished line is
    // refused. Blanks after the last break are accepted.
    const std::string tail = text.substr(lastBreak == std::string::npos ? 0 : lastBreak + 1);
    if (tail.find_first_not_of(" \t\r") != std::string::npos) return std::nullopt;
    return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The bound includes text.size(), so "a\n" gives "a" and an empty line, and empty text gives
    // one empty line. The parser skips empty lines.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Lets files with "\r\n" line ends give the same lines as those with "\n".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::optional<RegistryFile> ParseRegistryFile(const std::string& bytes) {
    const auto text = DecodeFileText(bytes);
    if (!text) return std::nullopt;
    const std::vector<std::string> lines = SplitLines(*text);

    RegistryFile file;
    // Points into file.Keys, so it has to be set again or cleared whenever a key is added or
    // erased. The branch for "[" lines does both.
    RegKey* current = nullptr;
    bool sawHeader = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = Trim(lines[i]);
        if (line.empty() || line[0] == ';') continue;
        if (!sawHeader) {
            if (line != "Windows Registry Editor Version 5.00" && line != "REGEDIT4") return std::nullopt;
            sawHeader = true;
            continue;
        }
        if (line[0] == '[') {
            // At least one character must stand between the brackets, so "[a]" passes and "[]"
            // does not.
            if (line.back() != ']' || line.size() < 3) return std::nullopt;
            std::string path = line.substr(1, line.size() - 2);
            if (path[0] == '-') {
                path.erase(0, 1);
                // "[-path]" drops the key read so far under that path, but not its subkeys, since
                // the paths must match in full. Erasing moves the other keys, hence the cleared
                // pointer; a value line that follows before a new key line refuses the file.
                std::erase_if(file.Keys, [&](const RegKey& key) { return EqualNoCase(key.Path, path); });
                current = nullptr;
                continue;
            }
            // A path seen before leads back to the same key, so its later values join or replace
            // the earlier ones.
            current = &file.FindOrAdd(path);
            continue;
        }
        if (current == nullptr) return std::nullopt;

        std::string name;
        size_t pos = 0;
        // "@" stands for the key's default value, which is kept under the empty name;
        // SerializeRegistryFile turns it back into "@".
        if (line[0] == '@') {
            pos = 1;
        } else {
            auto quoted = ReadQuoted(line, pos);
            if (!quoted) return std::nullopt;
            name = *quoted;
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos >= line.size() || line[pos] != '=') return std::nullopt;
        std::string data = Trim(line.substr(pos + 1));
        // Hex data may go on over lines that end in a backslash.
        if (data.starts_with("hex") || data.starts_with("HEX")) {
            while (!data.empty() && data.back() == '\\') {
                // Advancing the outer index uses up the continuation line, so the main loop does
                // not read it as a value of its own. "hex:01,\" followed by "  02" becomes
                // "hex:01,02".
                if (++i >= lines.size()) return std::nullopt;
                data.pop_back();
                data += Trim(lines[i]);
            }
        }
        bool deleted = false;
        auto value = ParseData(data, deleted);
        if (!value) return std::nullopt;
        if (deleted) {
            // Removes a value set earlier in the text; a name that is not there is no error.
            current->Remove(name);
        } else {
            current->Set(name, std::move(*value));
        }
    }
    // Reached by text with nothing but blank lines and comments, which is not an export file.
    if (!sawHeader) return std::nullopt;
    return file;
}

namespace {

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // These two are the escapes ReadQuoted accepts, so what is written here reads back
        // unchanged.
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The text of a REG_SZ when it can be written quoted and read back to the
// same bytes: one NUL at the end only, no line breaks or other controls.
std::optional<std::string> QuotableText(const RegValue& value) {
    if (value.Type != REG_SZ || value.Data.size() < 2 || value.Data.size() % 2 != 0) return std::nullopt;
    const std::string text = Utf16LeToUtf8(value.Data, false);
    if (text.empty() || text.back() != '\0') return std::nullopt;
    const std::string body = text.substr(0, text.size() - 1);
    for (char c : body) {
        // A line break inside the quotes would split the line and make the file unreadable. An
        // inner NUL stops here as well. A tab is harmless because trimming does not reach inside
        // quotes.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return std::nullopt;
    }
    // Converting back and comparing the bytes catches text that did not survive the way through
    // UTF-8; DataText then writes it as hex.
    if (RegValue::Text(body) != value) return std::nullopt;
    return body;
}

std::string DataText(const RegValue& value) {
    // A dword of another length would not fit the eight digits, so it goes on to the hex form, as
    // "hex(4):".
    if (value.Type == REG_DWORD && value.Data.size() == 4) {
        const uint32_t number = value.DwordBits();
        char text[32];
        std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(number));
        return text;
    }
    if (auto text = QuotableText(value)) return Quote(*text);
    std::string out;
    if (value.Type == REG_BINARY) {
        out = "hex:";
    } else {
        char prefix[24];
        // The type is written in hexadecimal, as ParseData reads it. A REG_EXPAND_SZ holding "A"
        // becomes "hex(2):41,00,00,00".
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.Type));
        out = prefix;
    }
    // The bytes stay on one line however many there are. No bytes leave just the prefix, which
    // ParseHexBytes reads back as empty data.
    for (size_t i = 0; i < value.Data.size(); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>(value.Data[i]));
        if (i > 0) out += ',';
        out += byte;
    }
    return out;
}

}  // namespace

std::string SerializeRegistryFile(const RegistryFile& file) {
    std::string out = "Windows Registry Editor Version 5.00\n";
    for (const RegKey& key : file.Keys) {
        out += "\n[" + key.Path + "]\n";
        for (const auto& [name, value] : key.Values) {
            out += (name.empty() ? std::string("@") : Quote(name)) + "=" + DataText(value) + "\n";
        }
    }
    return out;
}

}  // namespace quoralt
