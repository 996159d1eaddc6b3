/*
 * Pins down the exact bytes that PDF objects, numbers and the file frame are written as. Objects
 * are built in memory, written to a memory stream and compared as text, with tables of cases for
 * single objects and numbers and separate tests for streams, dictionaries and ownership. Writing
 * also changes an object: it records the offset where the object starts, and the cross-reference
 * table is later made from those offsets. That is why the framing tests write header, objects and
 * table in this order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <locale>
#include <string>

#include "writers/pdf/PdfObjects.h"

namespace quoralt {
namespace {

// Takes a non-const object because WriteTo stores the output offset in it and, for a stream, also
// brings the Length entry up to date.
std::string TextOf(PdfObject& object) {
    MemoryOutputStream out;
    object.WriteTo(out);
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

// Make is a function, not a finished object, so the object is built when the test runs and
// destroyed at its end.
struct ObjectTextCase {
    const char* Name;
    std::function<PdfObjectPtr()> Make;
    std::string Expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// place of the raw bytes of the struct.
void PrintTo(const ObjectTextCase& c, std::ostream* os) { *os << c.Name; }

PdfObjectPtr TypeAndCount() {
    auto dictionary = PdfObjectPtr(new PdfDictionaryObject);
    // The pointer is typed for the base class, so the entries are reached through a cast
    // reference; the pointer remains the owner and is what gets returned.
    auto& entries = static_cast<PdfDictionaryObject&>(*dictionary);
    entries.Append("Type", PdfName("Page"));
    entries.Append("Count", PdfNumber(2));
    return dictionary;
}

PdfObjectPtr MediaBox() {
    auto array = PdfObjectPtr(new PdfArrayObject);
    for (const double value : {0.0, 0.0, 595.0, 842.0}) {
        static_cast<PdfArrayObject&>(*array).Append(PdfNumber(value));
    }
    return array;
}

class ObjectText : public ::testing::TestWithParam<ObjectTextCase> {};

TEST_P(ObjectText, IsExact) {
    const PdfObjectPtr object = GetParam().Make();
    EXPECT_EQ(TextOf(*object), GetParam().Expected);
}

// Spaces, control bytes, 0x7F and high bytes in a name become # and two hex digits, while #, / and
// parentheses pass unchanged. The name with a zero byte is built with an explicit length, as the
// literal would otherwise end at that byte. Each array item is followed by a space and each
// dictionary entry by a line end, the last one included. The closing lambda turns Name into the
// test's name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectText,
    ::testing::Values(
        ObjectTextCase{"EmptyString", [] { return PdfString(""); }, "()"},
        ObjectTextCase{"EscapedDelimiters", [] { return PdfString("a(b)c\\"); }, "(a\\(b\\)c\\\\)"},
        ObjectTextCase{"LineEnds", [] { return PdfString("\r\n"); }, "(\\r\\n)"},
        ObjectTextCase{"TabBackspaceFormFeed", [] { return PdfString("\t\b\f"); }, "(\\t\\b\\f)"},
        ObjectTextCase{"OtherBytesUnchanged", [] { return PdfString("\x0B\xE9\x01"); }, "(\x0B\xE9\x01)"},
        ObjectTextCase{"EmptyName", [] { return PdfName(""); }, "/"},
        ObjectTextCase{"NameWithSpace", [] { return PdfName("A B"); }, "/A#20B"},
        ObjectTextCase{"NameHighByte", [] { return PdfName("\xFC"); }, "/#FC"},
        ObjectTextCase{"NameControlAndDelete", [] { return PdfName(std::string("\x00\x7F", 2)); }, "/#00#7F"},
        ObjectTextCase{"NameHashAndDelimitersUnchanged", [] { return PdfName("a#b/(c)"); }, "/a#b/(c)"},
        ObjectTextCase{"Reference", [] { return PdfRef(9); }, "9 0 R"},
        ObjectTextCase{"ReferenceWithGeneration", [] { return PdfObjectPtr(new PdfRefObject(12, 3)); },
                       "12 3 R"},
        ObjectTextCase{"True", [] { return PdfObjectPtr(new PdfBooleanObject(true)); }, "true"},
        ObjectTextCase{"False", [] { return PdfObjectPtr(new PdfBooleanObject(false)); }, "false"},
        ObjectTextCase{"EmptyArray", [] { return PdfObjectPtr(new PdfArrayObject); }, "[]"},
        ObjectTextCase{"Array", MediaBox, "[0 0 595 842 ]"},
        ObjectTextCase{"EmptyDictionary", [] { return PdfObjectPtr(new PdfDictionaryObject); }, "<< >>"},
        ObjectTextCase{"Dictionary", TypeAndCount, "<< /Type /Page\n/Count 2\n>>"}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

struct NumberCase {
    double Value;
    const char* Expected;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.Expected; }

class NumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberText, HasFifteenDigitsAndNoExponent) {
    EXPECT_EQ(PdfFormatNumber(GetParam().Value), GetParam().Expected);
}

// Fifteen significant digits are kept: 2/3 rounds to a final 7, and 123456789012345678 becomes
// 123456789012346 followed by three zeros to hold its size. Very large and very small values are
// spelled out in full, and negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberText,
    ::testing::Values(NumberCase{842.0, "842"}, NumberCase{0.5, "0.5"}, NumberCase{0.0, "0"},
                      NumberCase{-0.0, "0"}, NumberCase{595.0, "595"}, NumberCase{-3.0, "-3"},
                      NumberCase{-0.25, "-0.25"}, NumberCase{1.0 / 3.0, "0.333333333333333"},
                      NumberCase{2.0 / 3.0, "0.666666666666667"}, NumberCase{2147483647.0, "2147483647"},
                      NumberCase{123456789012345678.0, "123456789012346000"},
                      NumberCase{1e20, "100000000000000000000"}, NumberCase{0.0000001, "0.0000001"},
                      NumberCase{12.5e-7, "0.00000125"}, NumberCase{1234.5678, "1234.5678"}));

// A locale whose decimal separator is a comma must not reach the file.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits: with this locale 842000 would come out as 842.000, which a PDF
    // reader takes for 842.
    std::string do_grouping() const override { return "\3"; }
};

TEST(NumberTextLocale, CommaLocaleStillWritesFullStop) {
    // The locale owns the new facet and deletes it. The global locale affects the whole process,
    // so both numbers are formatted first and the old locale is put back before anything is
    // checked.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const std::string half = PdfFormatNumber(0.5);
    const std::string big = PdfFormatNumber(842000.0);
    std::locale::global(previous);
    EXPECT_EQ(half, "0.5");
    EXPECT_EQ(big, "842000");
}

TEST(StreamObject, LengthIsTheDataSizeWhateverItHeld) {
    PdfStreamObject stream("abcde", 5);
    // Entry 0 is the Length that the constructor made. The wrong 99 put there is replaced by the
    // real size, 5, when the stream is written.
    stream.Dictionary->ReplaceValueAt(0, PdfNumber(99));
    stream.Dictionary->Append("Filter", PdfName("DCTDecode"));
    EXPECT_EQ(TextOf(stream), "<< /Length 5\n/Filter /DCTDecode\n>>\nstream\nabcde\nendstream");
}

TEST(StreamObject, LengthKeyIsFoundIgnoringCaseAndKeepsItsPlace) {
    PdfStreamObject stream;
    stream.Data = {'x', 'y'};
    // Removes the ready-made Length, so that the only one left is spelled differently and stands
    // second. Writing must replace its value in place, without adding a second Length.
    stream.Dictionary->Entries.clear();
    stream.Dictionary->Append("Type", PdfName("XObject"));
    stream.Dictionary->Append("LENGTH", PdfString("old"));
    EXPECT_EQ(TextOf(stream), "<< /Type /XObject\n/LENGTH 2\n>>\nstream\nxy\nendstream");
}

TEST(StreamObject, EmptyFormHasOnlyLengthZero) {
    PdfStreamObject stream;
    EXPECT_EQ(stream.Size(), 0);
    // The line end before endstream is written even without data and is not counted in Length,
    // hence the empty line.
    EXPECT_EQ(TextOf(stream), "<< /Length 0\n>>\nstream\n\nendstream");
}

TEST(Dictionary, InsertAndFindIgnoringCase) {
    PdfDictionaryObject dictionary;
    dictionary.Append("Width", PdfNumber(1));
    // Inserting shifts the later entries: Width, appended first, ends up at index 2, where Find
    // then reports it.
    dictionary.Insert(0, "Type", PdfName("XObject"));
    dictionary.Insert(1, "Subtype", PdfName("Image"));
    EXPECT_EQ(TextOf(dictionary), "<< /Type /XObject\n/Subtype /Image\n/Width 1\n>>");
    EXPECT_EQ(dictionary.Find("subtype"), 1);
    EXPECT_EQ(dictionary.Find("WIDTH"), 2);
    EXPECT_EQ(dictionary.Find("Height"), PdfDictionaryObject::NotFound);
}

TEST(Objects, WriteToRecordsTheOutputPosition) {
    MemoryOutputStream out;
    PdfWriteText(out, "12345");
    PdfArrayObject array;
    array.Append(PdfNumber(7));
    array.WriteTo(out);
    // Five bytes are already in the stream, so the array's bracket is byte 5 and its first item
    // byte 6. Offsets count from the start of the output, not from the enclosing object.
    EXPECT_EQ(array.Offset, 5);
    EXPECT_EQ(array.Items[0]->Offset, 6);
}

// Counts destructions, to see who owns what.
struct CountedName : PdfNameObject {
    explicit CountedName(int& destroyed) : PdfNameObject("N"), destroyed_(destroyed) {}
    ~CountedName() override { ++destroyed_; }
    // Refers to the test's own counter, which therefore has to outlive every CountedName.
    int& destroyed_;
};

TEST(Ownership, ContainersDestroyTheirItemsButNotSharedOnes) {
    int destroyed = 0;
    auto* shared = new CountedName(destroyed);
    // Tells the owning pointers to leave this object alone, so the test keeps the raw pointer and
    // must delete it itself.
    shared->Shared = true;
    {
        // The block ends the life of both containers: their two unshared names are destroyed and
        // the shared one survives, which makes the count 2.
        PdfArrayObject array;
        array.Append(PdfObjectPtr(new CountedName(destroyed)));
        array.Append(PdfObjectPtr(shared));
        PdfDictionaryObject dictionary;
        dictionary.Append("A", PdfObjectPtr(new CountedName(destroyed)));
    }
    EXPECT_EQ(destroyed, 2);
    delete shared;
    EXPECT_EQ(destroyed, 3);
}

std::string FramedFile(std::vector<PdfObject*>& objects, const PdfObject& info) {
    MemoryOutputStream out;
    PdfWriteHeader(out);
    // Has to come before the table, which reads the offsets this call stores in the objects.
    PdfWriteObjects(out, objects);
    PdfWriteXrefAndTrailer(out, objects, info);
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

TEST(FileFraming, HeaderObjectsTableAndTrailer) {
    PdfDictionaryObject catalog;
    catalog.Append("Type", PdfName("Catalog"));
    PdfNumericObject number(42);
    PdfDictionaryObject info;
    std::vector<PdfObject*> objects;
    // Numbers follow the order of adding, starting at 1. The list holds plain pointers to objects
    // on the stack, and the catalog goes in first because the trailer's Root is expected to be
    // object 1.
    PdfAddObject(objects, &catalog);
    PdfAddObject(objects, &number);
    PdfAddObject(objects, &info);
    EXPECT_EQ(info.ObjectNumber, 3);

    const std::string file = FramedFile(objects, info);
    // The header takes 15 bytes, the catalog 36, the number 18 and the info 21, which gives
    // offsets 15, 51, 69 and 90 for the table. Each table entry is exactly 20 bytes, including the
    // space before its line end, because readers find entries by multiplying. Size is 4: three
    // objects and the free entry 0.
    const std::string expected =
        "%PDF-1.4\n%\xC8\xD2\xF0\xFE\n"
        "1 0 obj\n<< /Type /Catalog\n>>\nendobj\n"  // 15
        "2 0 obj\n42\nendobj\n"                     // 51
        "3 0 obj\n<< >>\nendobj\n"                  // 69
        "xref\n0 4\n0000000000 65535 f \n"          // 90
        "0000000015 00000 n \n0000000051 00000 n \n0000000069 00000 n \n"
        "trailer\n<< /Size 4\n/Root 1 0 R\n/Info 3 0 R\n>>\nstartxref\n90\n%%EOF\n";
    EXPECT_EQ(file, expected);
    EXPECT_EQ(file.find("xref"), 90U);
    EXPECT_EQ(catalog.Offset, 15);
    EXPECT_EQ(number.Offset, 51);
    EXPECT_EQ(info.Offset, 69);
}

TEST(FileFraming, HeaderIsFifteenBytes) {
    MemoryOutputStream out;
    PdfWriteHeader(out);
    EXPECT_EQ(out.Position(), 15);
}

}  // namespace
}  // namespace quoralt
