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
class PdfObject {
public:
    virtual ~PdfObject() = default;
    PdfObject() = default;
    PdfObject(const PdfObject&) = delete;
    PdfObject& operator=(const PdfObject&) = delete;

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
    void operator()(PdfObject* object) const;
};
using PdfObjectPtr = std::unique_ptr<PdfObject, PdfObjectDeleter>;

class PdfRefObject : public PdfObject {
public:
    PdfRefObject(std::int32_t target, std::int32_t generation) : Target(target), Generation(generation) {}
    void WriteTo(OutputStream& stream) override;
    std::int32_t Target;
    std::int32_t Generation;
};

class PdfBooleanObject : public PdfObject {
public:
    explicit PdfBooleanObject(bool value) : Value(value) {}
    void WriteTo(OutputStream& stream) override;
    bool Value;
};

class PdfNumericObject : public PdfObject {
public:
    explicit PdfNumericObject(double value) : Value(value) {}
    void WriteTo(OutputStream& stream) override;
    double Value;
};

class PdfStringObject : public PdfObject {
public:
    explicit PdfStringObject(std::string value) : Value(std::move(value)) {}
    void WriteTo(OutputStream& stream) override;
    std::string Value;
};

// Value has no leading slash.
class PdfNameObject : public PdfObject {
public:
    explicit PdfNameObject(std::string value) : Value(std::move(value)) {}
    void WriteTo(OutputStream& stream) override;
    std::string Value;
};

class PdfArrayObject : public PdfObject {
public:
    PdfArrayObject() = default;
    ~PdfArrayObject() override;
    void WriteTo(OutputStream& stream) override;
    void Append(PdfObjectPtr item) { Items.push_back(std::move(item)); }
    std::vector<PdfObjectPtr> Items;
};

// Entries keep their insertion order; keys have no leading slash and are not escaped.
class PdfDictionaryObject : public PdfObject {
public:
    static constexpr std::ptrdiff_t NotFound = -1;

    PdfDictionaryObject() = default;
    ~PdfDictionaryObject() override;
    void WriteTo(OutputStream& stream) override;

    void Append(std::string key, PdfObjectPtr value);
    void Insert(std::size_t position, std::string key, PdfObjectPtr value);
    // Position of the first entry with this key, letter case ignored; NotFound if none.
    std::ptrdiff_t Find(std::string_view key) const;
    PdfObject* ValueAt(std::size_t position) const { return Entries.at(position).second.get(); }
    // Destroys the old value (unless shared) and puts value in its place.
    void ReplaceValueAt(std::size_t position, PdfObjectPtr value);

    std::vector<std::pair<std::string, PdfObjectPtr>> Entries;
};

// Data with its dictionary; the dictionary's "Length" entry is set to the data size when written.
class PdfStreamObject : public PdfObject {
public:
    // Empty; the caller fills Data.
    PdfStreamObject();
    // A copy of count bytes.
    PdfStreamObject(const void* bytes, std::size_t count);
    explicit PdfStreamObject(std::vector<std::uint8_t> data);
    void WriteTo(OutputStream& stream) override;

    std::int64_t Size() const { return static_cast<std::int64_t>(Data.size()); }

    std::vector<std::uint8_t> Data;
    std::unique_ptr<PdfDictionaryObject> Dictionary;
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
void PdfAddObject(std::vector<PdfObject*>& objects, PdfObject* object);
// "%PDF-1.4" and the binary comment line: 15 bytes.
void PdfWriteHeader(OutputStream& stream);
// Every listed object as "N 0 obj" ... "endobj", in list order; sets each Offset to its header line.
void PdfWriteObjects(OutputStream& stream, const std::vector<PdfObject*>& objects);
// The cross-reference table, the trailer (Root 1, Info info), "startxref" and "%%EOF".
// Throws Error when an offset does not fit the table's ten digits.
void PdfWriteXrefAndTrailer(OutputStream& stream, const std::vector<PdfObject*>& objects,
                            const PdfObject& info);

}  // namespace quoralt
