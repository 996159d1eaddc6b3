/*
 * Builds the font objects behind a document's invisible text, and the two streams that depend on
 * which characters it uses. The constructor registers the objects and links them by number. Codes
 * then gives each new character an id as text is written, and Finish turns the collected
 * characters into the ToUnicode and glyph maps. Finish belongs after the last call of Codes,
 * because ids given out later would be in neither map.
 */
#include "writers/pdf/PdfTextFont.h"

#include "writers/pdf/PdfDeflate.h"
#include "writers/pdf/PdfGlyphlessFont.h"
#include "writers/pdf/PdfUnicode.h"

namespace quoralt {
namespace {

constexpr char FontName[] = "QuoraltGlyphless";
// Two-byte codes: ids run out at 65,535 distinct characters; the rest share the mark
// for a character that cannot be shown.
constexpr std::size_t MostIds = 0xFFFF;
// A ToUnicode bfchar block holds at most 100 entries.
constexpr std::size_t EntriesPerBlock = 100;

// Highest digit first, zeros kept, bits above the sixteenth dropped: 26 is written as 001A.
void AppendHex4(std::string& out, unsigned value) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += hexDigits[(value >> shift) & 0xF];
    }
}

std::string Hex4(unsigned value) {
    std::string out;
    AppendHex4(out, value);
    return out;
}

// release() empties the unique_ptr, so the object is not deleted here as well as by its new owner.
PdfObjectPtr Owned(std::unique_ptr<PdfObject> object) { return PdfObjectPtr(object.release()); }

std::unique_ptr<PdfDictionaryObject> SystemInfo() {
    auto info = std::make_unique<PdfDictionaryObject>();
    info->Append("Registry", PdfString("Adobe"));
    info->Append("Ordering", PdfString("Identity"));
    info->Append("Supplement", PdfNumber(0));
    return info;
}

std::unique_ptr<PdfArrayObject> Numbers(std::initializer_list<double> values) {
    auto array = std::make_unique<PdfArrayObject>();
    for (const double value : values) {
        array->Append(PdfNumber(value));
    }
    return array;
}

}  // namespace

std::string PdfToUnicodeCMap(const std::vector<char32_t>& characters) {
    std::string text =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // 250 characters make blocks of 100, 100 and 50; an empty list writes no block.
    for (std::size_t first = 0; first < characters.size(); first += EntriesPerBlock) {
        const std::size_t count = std::min(EntriesPerBlock, characters.size() - first);
        text += std::to_string(count) + " beginbfchar\n";
        for (std::size_t i = first; i < first + count; ++i) {
            // The first character goes under code 0001, the same id that IdOf gives it.
            text += "<" + Hex4(static_cast<unsigned>(i + 1)) + "> <" + Utf16BeHex(characters[i]) + ">\n";
        }
        text += "endbfchar\n";
    }
    text += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return text;
}

PdfTextFont::PdfTextFont(std::vector<PdfObject*>& objects)
    : type0_(std::make_unique<PdfDictionaryObject>()),
      cidFont_(std::make_unique<PdfDictionaryObject>()),
      descriptor_(std::make_unique<PdfDictionaryObject>()),
      fontFile_(std::make_unique<PdfStreamObject>(GlyphlessTrueTypeFont())),
      toUnicode_(std::make_unique<PdfStreamObject>()),
      glyphMap_(std::make_unique<PdfStreamObject>()) {
    // Registration comes before the dictionaries are filled, since the references below read each
    // ObjectNumber. The list gets raw pointers while this class keeps ownership, so the font has
    // to live as long as the list is used.
    for (PdfObject* object :
         {static_cast<PdfObject*>(type0_.get()), static_cast<PdfObject*>(cidFont_.get()),
          static_cast<PdfObject*>(descriptor_.get()), static_cast<PdfObject*>(fontFile_.get()),
          static_cast<PdfObject*>(toUnicode_.get()), static_cast<PdfObject*>(glyphMap_.get())}) {
        PdfAddObject(objects, object);
    }
    type0_->Append("Type", PdfName("Font"));
    type0_->Append("Subtype", PdfName("Type0"));
    type0_->Append("BaseFont", PdfName(FontName));
    // Identity-H takes each two-byte code unchanged as the character id, so the digits from Codes
    // are the id itself.
    type0_->Append("Encoding", PdfName("Identity-H"));
    auto descendants = std::make_unique<PdfArrayObject>();
    descendants->Append(PdfRef(cidFont_->ObjectNumber));
    type0_->Append("DescendantFonts", Owned(std::move(descendants)));
    type0_->Append("ToUnicode", PdfRef(toUnicode_->ObjectNumber));

    cidFont_->Append("Type", PdfName("Font"));
    cidFont_->Append("Subtype", PdfName("CIDFontType2"));
    cidFont_->Append("BaseFont", PdfName(FontName));
    cidFont_->Append("CIDSystemInfo", Owned(SystemInfo()));
    cidFont_->Append("FontDescriptor", PdfRef(descriptor_->ObjectNumber));
    cidFont_->Append("DW", PdfNumber(GlyphlessAdvance));
    // A map stream is needed instead of the name Identity, because the ids count upwards while all
    // of them draw the same glyph.
    cidFont_->Append("CIDToGIDMap", PdfRef(glyphMap_->ObjectNumber));

    descriptor_->Append("Type", PdfName("FontDescriptor"));
    descriptor_->Append("FontName", PdfName(FontName));
    descriptor_->Append("Flags", PdfNumber(4));  // symbolic: no standard character set
    descriptor_->Append("FontBBox", Owned(Numbers({0, GlyphlessDescent, GlyphlessAdvance, GlyphlessAscent})));
    descriptor_->Append("ItalicAngle", PdfNumber(0));
    descriptor_->Append("Ascent", PdfNumber(GlyphlessAscent));
    descriptor_->Append("Descent", PdfNumber(GlyphlessDescent));
    descriptor_->Append("CapHeight", PdfNumber(GlyphlessAscent));
    descriptor_->Append("StemV", PdfNumber(80));
    descriptor_->Append("FontFile2", PdfRef(fontFile_->ObjectNumber));

    // Length1 is the font program's length once decoded. This stream gets no Filter here, so that
    // is the size of Data.
    fontFile_->Dictionary->Append("Length1", PdfNumber(static_cast<double>(fontFile_->Data.size())));
    // Declared now, while Data is still empty; Finish stores deflated bytes to match.
    toUnicode_->Dictionary->Append("Filter", PdfName("FlateDecode"));
    glyphMap_->Dictionary->Append("Filter", PdfName("FlateDecode"));
}

std::int32_t PdfTextFont::ObjectNumber() const { return type0_->ObjectNumber; }

std::uint16_t PdfTextFont::IdOf(char32_t character) {
    if (const auto found = ids_.find(character); found != ids_.end()) {
        return found->second;
    }
    // With all ids taken, a new character shares the id of U+FFFD if that has one. Otherwise the
    // inner call finds the table still full and returns 0, which ends the recursion.
    if (characters_.size() >= MostIds) {
        return character == 0xFFFD ? 0 : IdOf(0xFFFD);
    }
    characters_.push_back(character);
    // Taken after the push, so the first character gets 1 and the last possible one 65,535, which
    // still fits 16 bits.
    const auto id = static_cast<std::uint16_t>(characters_.size());
    ids_.emplace(character, id);
    return id;
}

std::string PdfTextFont::Codes(const std::vector<char32_t>& characters) {
    std::string codes;
    codes.reserve(characters.size() * 4);
    for (const char32_t character : characters) {
        AppendHex4(codes, IdOf(character));
    }
    return codes;
}

void PdfTextFont::Finish() {
    const std::string cmap = PdfToUnicodeCMap(characters_);
    toUnicode_->Data = PdfDeflate(cmap);
    // Id 0 keeps .notdef; every id given out draws the blank glyph 1.
    std::string glyphs(2, '\0');
    // Two bytes per id, high byte first: three characters give 0000 0001 0001 0001.
    for (std::size_t i = 0; i < characters_.size(); ++i) {
        // The explicit length keeps the leading zero byte, which would otherwise end the string at
        // once.
        glyphs += std::string("\0\1", 2);
    }
    glyphMap_->Data = PdfDeflate(glyphs);
}

}  // namespace quoralt
