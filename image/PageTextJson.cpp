/*
 * Converts a page's text to compact JSON and back. Parsing builds no tree: the top-level function
 * picks a reader by key, and the callbacks pull values from one shared cursor straight into the
 * result, so each callback must consume exactly the value it was called for. Broken syntax throws
 * with a byte offset, while a well-formed entry that cannot be placed, such as one with a null
 * coordinate, is dropped and the rest kept. The writer produces the shapes the readers expect:
 * positional arrays for words, headings and anchors, objects for links.
 */
#include "image/PageTextJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "base/Error.h"
#include "base/JsonString.h"
#include "base/Utf8.h"

namespace quoralt {
namespace {

// Deeper than the format ever goes; a bound for skipping keys we do not know.
constexpr int MaxDepth = 16;
// Coordinates beyond this are no place on any page we capture.
constexpr double MaxCoordinate = 1e9;

// Marked noreturn so that functions with a result, such as ReadBool, may end in it.
[[noreturn]] void Fail(const std::string& what, std::size_t at) {
    throw Error("The page's text is unreadable: " + what + " at byte " + std::to_string(at),
                ErrorKind::BadData);
}

// A pull reader over one JSON text.
class JsonReader {
public:
    // Keeps a view, not a copy: the text must outlive the reader.
    explicit JsonReader(std::string_view text) : text_(text) {}

    // Skips whitespace for good, so at_ then stands on the returned character. The end of the text
    // reads as '\0'.
    char Peek() {
        SkipSpace();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    void Expect(char wanted) {
        if (Peek() != wanted) {
            Fail(std::string("'") + wanted + "' expected", at_);
        }
        ++at_;
    }
    // The first character decides. If it differs, nothing but whitespace is consumed and the
    // caller may try another literal; if it matches, the whole word must follow, so "nul" throws
    // where "null" was asked for. The literal must not be empty.
    bool TakeLiteral(std::string_view literal) {
        if (Peek() != literal.front()) {
            return false;
        }
        if (text_.substr(at_, literal.size()) != literal) {
            Fail("unknown word", at_);
        }
        at_ += literal.size();
        return true;
    }
    void ExpectEnd() {
        // Both tests are needed: a NUL byte inside the text also peeks as '\0', and only the
        // offset tells it from the real end.
        if (Peek() != '\0' || at_ != text_.size()) {
            Fail("text after the end", at_);
        }
    }

    std::string ReadString() {
        Expect('"');
        std::string out;
        while (true) {
            // From here the text is read directly and not through Peek, which would swallow spaces
            // that belong to the string.
            if (at_ >= text_.size()) {
                Fail("unterminated string", at_);
            }
            const char c = text_[at_];
            if (c == '"') {
                ++at_;
                return out;
            }
            // JSON allows these characters only as escapes, so a raw line break or tab is refused.
            if (static_cast<unsigned char>(c) < 0x20) {
                Fail("control character in a string", at_);
            }
            if (c == '\\') {
                ReadEscape(out);
            } else if (static_cast<unsigned char>(c) < 0x80) {
                out += c;
                ++at_;
            } else {
                const std::size_t length = Utf8SequenceLength(text_, at_);
                if (length == 0) {
                    Fail("invalid UTF-8", at_);
                }
                // The sequence is copied whole, so the loop does not meet its later bytes as the
                // start of a character.
                out.append(text_.substr(at_, length));
                at_ += length;
            }
        }
    }

    // A number, or nullopt for null (what the script's JSON makes of NaN and Infinity).
    std::optional<double> ReadNumberOrNull() {
        if (TakeLiteral("null")) {
            return std::nullopt;
        }
        SkipSpace();
        const std::size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') {
            ++at_;
        }
        // Marks the place after the sign, so that a lone "-" or no number at all is caught below.
        const std::size_t digits = at_;
        // The scan is generous and from_chars is the judge: for "1-2" it takes all three
        // characters, from_chars stops after the 1, and end != last refuses it. "+1" fails as
        // well, because from_chars takes no leading plus, and "1e999" fails as out of range.
        while (at_ < text_.size() && IsNumberChar(text_[at_])) {
            ++at_;
        }
        double value = 0;
        const char* first = text_.data() + start;
        const char* last = text_.data() + at_;
        const auto [end, error] = std::from_chars(first, last, value);
        if (at_ == digits || error != std::errc() || end != last || !std::isfinite(value)) {
            Fail("number expected", start);
        }
        return value;
    }
    double ReadNumber() {
        const std::optional<double> value = ReadNumberOrNull();
        if (!value) {
            Fail("number expected", at_);
        }
        return *value;
    }
    bool ReadBool() {
        if (TakeLiteral("true")) {
            return true;
        }
        if (TakeLiteral("false")) {
            return false;
        }
        Fail("true or false expected", at_);
    }

    // Calls each(key) for each member; each must read the member's value.
    void ReadObject(const std::function<void(const std::string&)>& each) {
        Expect('{');
        // The empty object is handled apart so that the loop can insist on a key after each comma:
        // {"a":1,} fails in ReadString.
        if (Peek() == '}') {
            ++at_;
            return;
        }
        while (true) {
            const std::string key = ReadString();
            Expect(':');
            each(key);
            if (Peek() == ',') {
                ++at_;
                continue;
            }
            Expect('}');
            return;
        }
    }
    // Calls each() for each element; each must read the element.
    void ReadArray(const std::function<void()>& each) {
        Expect('[');
        // Handled apart because each() would take the bracket for the start of an element.
        if (Peek() == ']') {
            ++at_;
            return;
        }
        while (true) {
            each();
            if (Peek() == ',') {
                ++at_;
                continue;
            }
            Expect(']');
            return;
        }
    }

    void SkipValue(int depth = 0) {
        // Bounds the recursion, which the input would otherwise control. The outermost value has
        // depth 0, so 17 arrays may nest (depths 0 to 16) and any value inside the innermost
        // throws.
        if (depth > MaxDepth) {
            Fail("nested too deeply", at_);
        }
        switch (Peek()) {
            case '{':
                // Skipped content goes through the same readers as wanted content, so an unknown
                // key must still hold well-formed JSON.
                ReadObject([&](const std::string&) { SkipValue(depth + 1); });
                break;
            case '[':
                ReadArray([&] { SkipValue(depth + 1); });
                break;
            case '"':
                ReadString();
                break;
            case 't':
            case 'f':
                ReadBool();
                break;
            default:
                // Takes null and numbers; anything else, the end of the text included, is refused
                // there.
                ReadNumberOrNull();
        }
    }

    std::size_t Offset() const { return at_; }

private:
    static bool IsNumberChar(char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    }
    void SkipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
            ++at_;
        }
    }
    std::uint32_t ReadHex4() {
        if (at_ + 4 > text_.size()) {
            Fail("short \\u escape", at_);
        }
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, value, 16);
        // Checking end catches digits that stop early: "12G4" parses as 0x12 but ends after two
        // characters. A sign is refused too, because the target is unsigned.
        if (error != std::errc() || end != text_.data() + at_ + 4) {
            Fail("bad \\u escape", at_);
        }
        at_ += 4;
        return value;
    }
    // Entered with at_ on the backslash; leaves at_ just past the whole escape, which for a
    // surrogate pair is twelve characters.
    void ReadEscape(std::string& out) {
        ++at_;  // the backslash
        if (at_ >= text_.size()) {
            Fail("unterminated escape", at_);
        }
        const char c = text_[at_++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += c;
                return;
            case 'b':
                out += '\b';
                return;
            case 'f':
                out += '\f';
                return;
            case 'n':
                out += '\n';
                return;
            case 'r':
                out += '\r';
                return;
            case 't':
                out += '\t';
                return;
            case 'u':
                break;
            default:
                // at_ has already passed the letter, so one is taken off to point at it.
                Fail("unknown escape", at_ - 1);
        }
        std::uint32_t code = ReadHex4();
        if (code >= 0xD800 && code <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
            const std::size_t back = at_;
            at_ += 2;
            const std::uint32_t low = ReadHex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else {
                at_ = back;  // not a pair: the next escape stands on its own
            }
        }
        if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;  // a lone half of a pair, as JavaScript strings may hold
        }
        AppendUtf8(out, code);
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Left and top may be negative, a width or height may not; zero sizes pass.
bool Usable(const TextBox& box) {
    const auto inRange = [](double v) { return std::fabs(v) <= MaxCoordinate; };
    return inRange(box.Left) && inRange(box.Top) && box.Width >= 0 && box.Width <= MaxCoordinate &&
           box.Height >= 0 && box.Height <= MaxCoordinate;
}

// [left, top, width, height]; nullopt when a value is null or out of range.
std::optional<TextBox> ReadBox(JsonReader& reader, bool opened = false) {
    // With opened set, the four numbers continue an array the caller has begun, as in
    // ["Hi",10,20,30,12,false]. A comma then precedes the first number too, and both brackets are
    // left to the caller.
    if (!opened) {
        reader.Expect('[');
    }
    std::optional<double> values[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0 || opened) {
            reader.Expect(',');
        }
        values[i] = reader.ReadNumberOrNull();
    }
    if (!opened) {
        reader.Expect(']');
    }
    // Judged only after all four values are read, so that a rejected box still leaves the cursor
    // behind it.
    if (!values[0] || !values[1] || !values[2] || !values[3]) {
        return std::nullopt;
    }
    const TextBox box{*values[0], *values[1], *values[2], *values[3]};
    return Usable(box) ? std::optional<TextBox>(box) : std::nullopt;
}

void ReadWords(JsonReader& reader, std::vector<PageWord>& words) {
    reader.ReadArray([&] {
        reader.Expect('[');
        PageWord word;
        word.Text = reader.ReadString();
        const std::optional<TextBox> box = ReadBox(reader, true);
        reader.Expect(',');
        word.RightToLeft = reader.ReadBool();
        reader.Expect(']');
        // Dropped only after the closing bracket has been consumed, so the reader stands ready for
        // the next word.
        if (!box || word.Text.empty()) {
            return;
        }
        // Counts kept words only: exactly MaxPageWords are accepted, and one more usable word
        // fails the whole text instead of being cut off.
        if (words.size() >= MaxPageWords) {
            Fail("more than " + std::to_string(MaxPageWords) + " words", reader.Offset());
        }
        word.Box = *box;
        words.push_back(std::move(word));
    });
}

void ReadLinks(JsonReader& reader, std::vector<PageLink>& links) {
    reader.ReadArray([&] {
        // Members may come in any order, so the choice between place and address waits until the
        // whole object has been read.
        PageLink link;
        reader.ReadObject([&](const std::string& key) {
            if (key == "uri") {
                link.Uri = reader.ReadString();
            } else if (key == "row") {
                const std::optional<double> row = reader.ReadNumberOrNull();
                // A null or out-of-range row leaves TargetRow unset, and the link then counts as
                // an address if it has one.
                if (row && std::fabs(*row) <= MaxCoordinate) {
                    link.TargetRow = *row;
                }
            } else if (key == "boxes") {
                reader.ReadArray([&] {
                    // An unusable box is left out alone; the link keeps its other boxes.
                    if (const std::optional<TextBox> box = ReadBox(reader)) {
                        link.Boxes.push_back(*box);
                    }
                });
            } else {
                reader.SkipValue();
            }
        });
        // A same-page place has no address; an address has no place.
        if (link.TargetRow) {
            link.Uri.clear();
        }
        // Needs somewhere to click and somewhere to go; a link lacking either is dropped.
        if (!link.Boxes.empty() && (link.TargetRow || !link.Uri.empty())) {
            links.push_back(std::move(link));
        }
    });
}

void ReadHeadings(JsonReader& reader, std::vector<PageHeading>& headings) {
    reader.ReadArray([&] {
        reader.Expect('[');
        PageHeading heading;
        const double level = reader.ReadNumber();
        reader.Expect(',');
        heading.Text = reader.ReadString();
        reader.Expect(',');
        const std::optional<double> row = reader.ReadNumberOrNull();
        reader.Expect(']');
        // Levels such as 4 or 2.5 drop the heading, though a null level has already thrown in
        // ReadNumber. The test comes before the cast, which therefore sees only 1, 2 or 3.
        if (level < 1 || level > 3 || level != std::floor(level) || !row || std::fabs(*row) > MaxCoordinate) {
            return;
        }
        heading.Level = static_cast<int>(level);
        heading.Row = *row;
        headings.push_back(std::move(heading));
    });
}

// [["name", row], ...]: the places other pages' links may name.
void ReadAnchors(JsonReader& reader, std::vector<PageAnchor>& anchors) {
    reader.ReadArray([&] {
        reader.Expect('[');
        PageAnchor anchor;
        anchor.Name = reader.ReadString();
        reader.Expect(',');
        const std::optional<double> row = reader.ReadNumberOrNull();
        reader.Expect(']');
        // A nameless anchor could not be the target of any link, so it is dropped like one without
        // a usable row.
        if (row && std::fabs(*row) <= MaxCoordinate && !anchor.Name.empty()) {
            anchor.Row = *row;
            anchors.push_back(std::move(anchor));
        }
    });
}

}  // namespace

// The top level must be an object. A missing key leaves its field empty; a repeated list key adds
// to the list, while a repeated title replaces the earlier one.
PageText ParsePageTextJson(std::string_view json) {
    JsonReader reader(json);
    PageText text;
    reader.ReadObject([&](const std::string& key) {
        if (key == "title") {
            text.Title = reader.ReadString();
        } else if (key == "words") {
            ReadWords(reader, text.Words);
        } else if (key == "links") {
            ReadLinks(reader, text.Links);
        } else if (key == "headings") {
            ReadHeadings(reader, text.Headings);
        } else if (key == "anchors") {
            ReadAnchors(reader, text.Anchors);
        } else {
            reader.SkipValue();
        }
    });
    reader.ExpectEnd();
    return text;
}

namespace {

void WriteJsonNumber(std::string& out, double value) {
    // to_chars without a precision writes the shortest text that reads back as the same double,
    // whatever the locale. The longest, such as -1.7976931348623157e+308, has 24 characters, so 32
    // are enough.
    char number[32];
    const auto [end, error] = std::to_chars(number, number + sizeof number, value);
    out.append(number, error == std::errc() ? end : number);
    if (error != std::errc()) {
        out += "null";
    }
}

// Writes no brackets, because a word holds these numbers in the middle of its own array while a
// link's box wraps them in one.
void WriteBoxNumbers(std::string& out, const TextBox& box) {
    WriteJsonNumber(out, box.Left);
    out += ',';
    WriteJsonNumber(out, box.Top);
    out += ',';
    WriteJsonNumber(out, box.Width);
    out += ',';
    WriteJsonNumber(out, box.Height);
}

}  // namespace

// Element order is the contract with the readers above, since arrays carry no keys: a change here
// needs the same change in ReadWords, ReadHeadings or ReadAnchors.
std::string PageTextToJson(const PageText& text) {
    std::string out = "{\"title\":";
    AppendJsonString(out, text.Title);
    out += ",\"words\":[";
    for (std::size_t i = 0; i < text.Words.size(); ++i) {
        const PageWord& word = text.Words[i];
        out += i > 0 ? ",[" : "[";
        AppendJsonString(out, word.Text);
        out += ',';
        WriteBoxNumbers(out, word.Box);
        out += word.RightToLeft ? ",true]" : ",false]";
    }
    out += "],\"links\":[";
    for (std::size_t i = 0; i < text.Links.size(); ++i) {
        const PageLink& link = text.Links[i];
        // Both uri and row are written for either kind of link; ReadLinks takes a null row as an
        // address link and clears the address when a row is set.
        out += i > 0 ? ",{\"uri\":" : "{\"uri\":";
        AppendJsonString(out, link.Uri);
        out += ",\"row\":";
        if (link.TargetRow) {
            WriteJsonNumber(out, *link.TargetRow);
        } else {
            out += "null";
        }
        out += ",\"boxes\":[";
        for (std::size_t b = 0; b < link.Boxes.size(); ++b) {
            out += b > 0 ? ",[" : "[";
            WriteBoxNumbers(out, link.Boxes[b]);
            out += ']';
        }
        out += "]}";
    }
    out += "],\"headings\":[";
    for (std::size_t i = 0; i < text.Headings.size(); ++i) {
        const PageHeading& heading = text.Headings[i];
        out += i > 0 ? ",[" : "[";
        out += std::to_string(heading.Level);
        out += ',';
        AppendJsonString(out, heading.Text);
        out += ',';
        WriteJsonNumber(out, heading.Row);
        out += ']';
    }
    out += ']';
    // Only a crawl's pages have anchors; other pages' text stays as it was.
    if (!text.Anchors.empty()) {
        out += ",\"anchors\":[";
        for (std::size_t i = 0; i < text.Anchors.size(); ++i) {
            out += i > 0 ? ",[" : "[";
            AppendJsonString(out, text.Anchors[i].Name);
            out += ',';
            WriteJsonNumber(out, text.Anchors[i].Row);
            out += ']';
        }
        out += ']';
    }
    out += '}';
    return out;
}

}  // namespace quoralt
