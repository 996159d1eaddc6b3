#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image/OutputStream.h"

namespace quoralt {

// The PDF objects a document is built from. Each writes its own PDF 1.4 text;
// strings, names and keys are byte strings written byte for byte.
class TIEPDFObject {
public:
    virtual ~TIEPDFObject() = default;
    TIEPDFObject() = default;
    TIEPDFObject(const TIEPDFObject&) = delete;
    TIEPDFObject& operator=(const TIEPDFObject&) = delete;

    // Appends the object's text; first records the position in Offset.
    virtual void WriteTo(OutputStream& stream) = 0;

    std::int32_t ObjectNumber = 0;  // 0 while the object is written inside another one
    // Where the object was last written; for a listed object, its "N 0 obj" line.
    // 64 bits so that a document beyond 2 GiB still gets true cross-reference offsets.
    std::int64_t Offset = 0;
    // A container does not destroy a shared item; its owner does.
    bool Shared = false;
};

// Destroys an object unless it is shared.
struct PdfObjectDeleter {
    void operator()(TIEPDFObject* object) const;
};
using PdfObjectPtr = std::unique_ptr<TIEPDFObject, PdfObjectDeleter>;

class TIEPDFRefObject : public TIEPDFObject {
public:
    TIEPDFRefObject(std::int32_t target, std::int32_t generation) : Target(target), Generation(generation) {}
    void WriteTo(OutputStream& stream) override;
    std::int32_t Target;
    std::int32_t Generation;
};

class TIEPDFBooleanObject : public TIEPDFObject {
public:
    explicit TIEPDFBooleanObject(bool value) : Value(value) {}
    void WriteTo(OutputStream& stream) override;
    bool Value;
};

class TIEPDFNumericObject : public TIEPDFObject {
public:
    explicit TIEPDFNumericObject(double value) : Value(value) {}
    void WriteTo(OutputStream& stream) override;
    double Value;
};

class TIEPDFStringObject : public TIEPDFObject {
public:
    explicit TIEPDFStringObject(std::string value) : Value(std::move(value)) {}
    void WriteTo(OutputStream& stream) override;
    std::string Value;
};

// Value has no leading slash.
class TIEPDFNameObject : public TIEPDFObject {
public:
    explicit TIEPDFNameObject(std::string value) : Value(std::move(value)) {}
    void WriteTo(OutputStream& stream) override;
    std::string Value;
};

class TIEPDFArrayObject : public TIEPDFObject {
public:
    TIEPDFArrayObject() = default;
    ~TIEPDFArrayObject() override;
    void WriteTo(OutputStream& stream) override;
    void Append(PdfObjectPtr item) { Items.push_back(std::move(item)); }
    std::vector<PdfObjectPtr> Items;
};

// Entries keep their insertion order; keys have no leading slash and are not escaped.
class TIEPDFDictionaryObject : public TIEPDFObject {
public:
    static constexpr std::ptrdiff_t NotFound = -1;

    TIEPDFDictionaryObject() = default;
    ~TIEPDFDictionaryObject() override;
    void WriteTo(OutputStream& stream) override;

    void Append(std::string key, PdfObjectPtr value);
    void Insert(std::size_t position, std::string key, PdfObjectPtr value);
    // Position of the first entry with this key, letter case ignored; NotFound if none.
    std::ptrdiff_t Find(std::string_view key) const;
    TIEPDFObject* ValueAt(std::size_t position) const { return Entries.at(position).second.get(); }
    // Destroys the old value (unless shared) and puts value in its place.
    void ReplaceValueAt(std::size_t position, PdfObjectPtr value);

    std::vector<std::pair<std::string, PdfObjectPtr>> Entries;
};

// Data with its dictionary; the dictionary's "Length" entry is set to the data size when written.
class TIEPDFStreamObject : public TIEPDFObject {
public:
    // Empty; the caller fills Data.
    TIEPDFStreamObject();
    // A copy of count bytes.
    TIEPDFStreamObject(const void* bytes, std::size_t count);
    explicit TIEPDFStreamObject(std::vector<std::uint8_t> data);
    void WriteTo(OutputStream& stream) override;

    std::int64_t Size() const { return static_cast<std::int64_t>(Data.size()); }

    std::vector<std::uint8_t> Data;
    std::unique_ptr<TIEPDFDictionaryObject> Dictionary;
};

// Small builders for the common cases.
PdfObjectPtr PdfName(std::string name);
PdfObjectPtr PdfNumber(double value);
PdfObjectPtr PdfString(std::string text);
PdfObjectPtr PdfRef(std::int32_t target);  // generation 0

// Output primitives. Writes are not checked here: the document writer watches its stream.
void PdfWriteText(OutputStream& stream, std::string_view text);
void PdfWriteLine(OutputStream& stream, std::string_view text);
// 15 significant digits, no trailing zeros, a full stop as decimal point whatever the locale.
std::string PdfFormatNumber(double value);

// Lists object as indirect: its number becomes the new length of the list.
void PdfAddObject(std::vector<TIEPDFObject*>& objects, TIEPDFObject* object);
// "%PDF-1.4" and the binary comment line: 15 bytes.
void PdfWriteHeader(OutputStream& stream);
// Every listed object as "N 0 obj" ... "endobj", in list order; sets each Offset to its header line.
void PdfWriteObjects(OutputStream& stream, const std::vector<TIEPDFObject*>& objects);
// The cross-reference table, the trailer (Root 1, Info info), "startxref" and "%%EOF".
// Throws Error when an offset does not fit the table's ten digits.
void PdfWriteXrefAndTrailer(OutputStream& stream, const std::vector<TIEPDFObject*>& objects,
                            const TIEPDFObject& info);

}  // namespace quoralt
