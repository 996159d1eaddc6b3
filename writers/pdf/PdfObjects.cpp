/*
 * Serialises a tree of PDF objects and the file structure around it. Containers write their
 * children inline through WriteTo, while objects listed with PdfAddObject get a number and are
 * reached by reference. The calls build on each other: numbers are given first, then the header
 * and the bodies are written, which records the offsets, and last the cross-reference table, which
 * reads them. The list holds plain pointers, so its objects must stay alive until the trailer is
 * out.
 */
#include "writers/pdf/PdfObjects.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/Error.h"

namespace quoralt {

namespace {

// Folds only A to Z, independent of the locale; other bytes must match exactly in SameKey.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

void WriteDecimal(OutputStream& stream, std::int64_t value) { PdfWriteText(stream, std::to_string(value)); }

// Digits and decimal exponent of value rounded to 15 significant digits, trailing zeros dropped.
struct DecimalDigits {
    bool Negative = false;
    std::string Digits;  // at least one, first one non-zero
    int Exponent = 0;    // value = 0.Digits x 10^(Exponent + 1)
};

// Lets to_chars do the rounding, with one digit before the point and 14 after it, then takes the
// text apart. 1234.5 arrives as 1.23450000000000e+03 and leaves as Digits "12345" with Exponent 3.
DecimalDigits RoundTo15Digits(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    const std::string_view scientific(text, static_cast<std::size_t>(result.ptr - text));
    DecimalDigits out;
    std::size_t i = 0;
    if (scientific[i] == '-') {
        out.Negative = true;
        ++i;
    }
    const std::size_t e = scientific.find('e');
    for (; i < e; ++i) {
        if (scientific[i] != '.') {
            out.Digits += scientific[i];
        }
    }
    // from_chars accepts a minus sign but not a plus, so a plus is stepped over first.
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0),
                    scientific.data() + scientific.size(), out.Exponent);
    while (out.Digits.size() > 1 && out.Digits.back() == '0') {
        out.Digits.pop_back();
    }
    return out;
}

}  // namespace

// Reads Shared from the object itself, so a shared object must outlive every container that still
// points to it.
void PdfObjectDeleter::operator()(PdfObject* object) const {
    if (object != nullptr && !object->Shared) {
        delete object;
    }
}

PdfObjectPtr PdfName(std::string name) { return PdfObjectPtr(new PdfNameObject(std::move(name))); }
PdfObjectPtr PdfNumber(double value) { return PdfObjectPtr(new PdfNumericObject(value)); }
PdfObjectPtr PdfString(std::string text) { return PdfObjectPtr(new PdfStringObject(std::move(text))); }
PdfObjectPtr PdfRef(std::int32_t target) { return PdfObjectPtr(new PdfRefObject(target, 0)); }

void PdfWriteText(OutputStream& stream, std::string_view text) { stream.Write(text.data(), text.size()); }

void PdfWriteLine(OutputStream& stream, std::string_view text) {
    PdfWriteText(stream, text);
    PdfWriteText(stream, "\n");
}

std::string PdfFormatNumber(double value) {
    if (!std::isfinite(value)) {
        char text[16];
        const auto result = std::to_chars(text, text + sizeof text, value);
        return std::string(text, result.ptr);
    }
    // Catches negative zero too, which would otherwise come out as "-0".
    if (value == 0.0) {
        return "0";
    }
    // Plain positional text, never an exponent: PDF has no exponent syntax.
    const DecimalDigits d = RoundTo15Digits(value);
    std::string out = d.Negative ? "-" : "";
    const int digitCount = static_cast<int>(d.Digits.size());
    // Below 1, zeros fill the gap after the point: 0.05 has Digits "5" and Exponent -2, giving one
    // zero and "0.05".
    if (d.Exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.Exponent - 1), '0');
        out += d.Digits;
    } else if (d.Exponent + 1 >= digitCount) {
        // A whole number gets back the zeros that were dropped: 1200 has Digits "12" and Exponent
        // 3, so two zeros follow.
        out += d.Digits;
        out.append(static_cast<std::size_t>(d.Exponent + 1 - digitCount), '0');
    } else {
        // The point falls inside the digits: "12345" with Exponent 3 splits after four digits into
        // 1234.5.
        const auto integerDigits = static_cast<std::size_t>(d.Exponent + 1);
        out += d.Digits.substr(0, integerDigits);
        out += '.';
        out += d.Digits.substr(integerDigits);
    }
    return out;
}

void PdfRefObject::WriteTo(OutputStream& stream) {
    Offset = stream.Position();
    PdfWriteText(stream, std::to_string(Target) + " " + std::to_string(Generation) + " R");
}

void PdfBooleanObject::WriteTo(OutputStream& stream) {
    Offset = stream.Position();
    PdfWriteText(stream, Value ? "true" : "false");
}

void PdfNumericObject::WriteTo(OutputStream& stream) {
    Offset = stream.Position();
    PdfWriteText(stream, PdfFormatNumber(Value));
}

void PdfStringObject::WriteTo(OutputStream& stream) {
    Offset = stream.Position();
    std::string text = "(";
    text.reserve(Value.size() + 2);
    // An unescaped parenthesis or backslash could change where the string ends or what it holds,
    // and readers take a raw carriage return for a line feed. Other bytes pass unchanged.
    for (const char c : Value) {
        switch (c) {
            case '\b':
                text += "\\b";
                break;
            case '\t':
                text += "\\t";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\f':
                text += "\\f";
                break;
            case '\r':
                text += "\\r";
                break;
            case '(':
                text += "\\(";
                break;
            case ')':
                text += "\\)";
                break;
            case '\\':
                text += "\\\\";
                break;
            default:
                text += c;
                break;
        }
    }
    text += ')';
    PdfWriteText(stream, text);
}

void PdfNameObject::WriteTo(OutputStream& stream) {
    Offset = stream.Position();
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string text = "/";
    for (const char c : Value) {
        // Where char is signed, a byte above 0x7F would be negative and give a wrong index into
        // hexDigits, hence the cast. A space in "A B" becomes "/A#20B".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte > 0x7E) {
            text += '#';
            text += hexDigits[byte >> 4];
            text += hexDigits[byte & 0x0F];
        } else {
            text += c;
        }
    }
    PdfWriteText(stream, text);
}

// Releases the items from last to first; the deleter spares the shared ones.
PdfArrayObject::~PdfArrayObject() {
    while (!Items.empty()) {
        Items.pop_back();
    }
}

void PdfArrayObject::WriteTo(OutputStream& stream) {
    Offset = stream.Position();
    PdfWriteText(stream, "[");
    // Writing an item also sets that item's own Offset. The space after each one keeps
    // neighbouring numbers apart, as in "[1 2 ]".
    for (const auto& item : Items) {
        item->WriteTo(stream);
        PdfWriteText(stream, " ");
    }
    PdfWriteText(stream, "]");
}

PdfDictionaryObject::~PdfDictionaryObject() {
    while (!Entries.empty()) {
        Entries.pop_back();
    }
}

void PdfDictionaryObject::WriteTo(OutputStream& stream) {
    Offset = stream.Position();
    PdfWriteText(stream, "<< ");
    for (const auto& [key, value] : Entries) {
        PdfWriteText(stream, "/");
        PdfWriteText(stream, key);
        PdfWriteText(stream, " ");
        value->WriteTo(stream);
        PdfWriteText(stream, "\n");
    }
    PdfWriteText(stream, ">>");
}

void PdfDictionaryObject::Append(std::string key, PdfObjectPtr value) {
    Entries.emplace_back(std::move(key), std::move(value));
}

void PdfDictionaryObject::Insert(std::size_t position, std::string key, PdfObjectPtr value) {
    // A position past the end is clamped, so the entry is then appended.
    Entries.emplace(Entries.begin() + static_cast<std::ptrdiff_t>(std::min(position, Entries.size())),
                    std::move(key), std::move(value));
}

// Scans from the front, so the first of several equal keys wins. The result is signed for the sake
// of NotFound; test for that before casting it to an index.
std::ptrdiff_t PdfDictionaryObject::Find(std::string_view key) const {
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        if (SameKey(Entries[i].first, key)) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return NotFound;
}

void PdfDictionaryObject::ReplaceValueAt(std::size_t position, PdfObjectPtr value) {
    // at() throws std::out_of_range for a position that has no entry.
    Entries.at(position).second = std::move(value);
}

PdfStreamObject::PdfStreamObject() : Dictionary(std::make_unique<PdfDictionaryObject>()) {
    // A placeholder that fixes the entry's place at the front; WriteTo fills in the real size, so
    // Data may change until then.
    Dictionary->Append("Length", PdfNumber(0));
}

PdfStreamObject::PdfStreamObject(const void* bytes, std::size_t count) : PdfStreamObject() {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    Data.assign(first, first + count);
}

PdfStreamObject::PdfStreamObject(std::vector<std::uint8_t> data) : PdfStreamObject() {
    Data = std::move(data);
}

void PdfStreamObject::WriteTo(OutputStream& stream) {
    Offset = stream.Position();
    // If the entry has been removed, the dictionary is written without a length.
    const std::ptrdiff_t length = Dictionary->Find("Length");
    if (length != PdfDictionaryObject::NotFound) {
        Dictionary->ReplaceValueAt(static_cast<std::size_t>(length), PdfNumber(static_cast<double>(Size())));
    }
    Dictionary->WriteTo(stream);
    PdfWriteText(stream, "\n");
    PdfWriteLine(stream, "stream");
    stream.Write(Data.data(), Data.size());
    // This line break lies outside the data and is not counted in Length.
    PdfWriteText(stream, "\n");
    PdfWriteText(stream, "endstream");
}

void PdfAddObject(std::vector<PdfObject*>& objects, PdfObject* object) {
    objects.push_back(object);
    // Numbers start at 1 because entry 0 of the cross-reference table is reserved. The first
    // object added becomes number 1, which the trailer names as Root, so the catalog must be added
    // first.
    object->ObjectNumber = static_cast<std::int32_t>(objects.size());
}

void PdfWriteHeader(OutputStream& stream) {
    PdfWriteLine(stream, "%PDF-1.4");
    // Bytes above 127 near the start let transfer programs recognise the file as binary.
    PdfWriteLine(stream, "%\xC8\xD2\xF0\xFE");
}

void PdfWriteObjects(OutputStream& stream, const std::vector<PdfObject*>& objects) {
    for (PdfObject* object : objects) {
        const std::int64_t start = stream.Position();
        PdfWriteLine(stream, std::to_string(object->ObjectNumber) + " 0 obj");
        object->WriteTo(stream);
        PdfWriteText(stream, "\n");
        PdfWriteLine(stream, "endobj");
        // WriteTo has just set Offset to the start of the body, after the "N 0 obj" line. The
        // table must point at that line, so the saved start goes back in last. For a first object
        // starting at 15, the body is at 23 and Offset returns to 15.
        object->Offset = start;
    }
}

void PdfWriteXrefAndTrailer(OutputStream& stream, const std::vector<PdfObject*>& objects,
                            const PdfObject& info) {
    constexpr std::int64_t largestOffset = 9'999'999'999;  // ten digits
    const std::int64_t tableStart = stream.Position();
    // One more than the number of objects, as entry 0 counts too: three objects give 4.
    const std::string size = std::to_string(objects.size() + 1);
    PdfWriteLine(stream, "xref");
    PdfWriteLine(stream, "0 " + size);
    // Entry 0 heads the list of free entries and belongs to no object.
    PdfWriteLine(stream, "0000000000 65535 f ");
    for (const PdfObject* object : objects) {
        // A wider offset would break the fixed entry width. The bodies are already in the stream
        // when this throws, so the output is left incomplete.
        if (object->Offset < 0 || object->Offset > largestOffset) {
            throw Error("The PDF file is too large", ErrorKind::TooLarge);
        }
        char entry[32];
        // With the line feed each entry is exactly 20 bytes, the trailing space included, which
        // lets readers reach entry N by calculation.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n ", static_cast<long long>(object->Offset));
        PdfWriteLine(stream, entry);
    }
    PdfWriteLine(stream, "trailer");
    PdfWriteLine(stream, "<< /Size " + size);
    PdfWriteLine(stream, "/Root 1 0 R");
    // The info object must have been listed with PdfAddObject, or its number would still be 0.
    PdfWriteLine(stream, "/Info " + std::to_string(info.ObjectNumber) + " 0 R");
    PdfWriteLine(stream, ">>");
    PdfWriteLine(stream, "startxref");
    // Readers start from the end of the file and use this offset to find the "xref" line.
    WriteDecimal(stream, tableStart);
    PdfWriteText(stream, "\n");
    PdfWriteLine(stream, "%%EOF");
}

}  // namespace quoralt
