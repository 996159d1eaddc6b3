#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "writers/pdf/PdfObjects.h"

namespace quoralt {

// The one font of a document's invisible text: a Type0 font over the glyphless
// TrueType font, Identity-H. Each distinct character gets the next character id (from 1),
// so characters beyond the Basic Multilingual Plane need no special codes; the ToUnicode
// map gives each id back its character.
class PdfTextFont {
public:
    // Lists the font's objects in the document.
    explicit PdfTextFont(std::vector<PdfObject*>& objects);

    // The Type0 font, for a resource dictionary.
    std::int32_t ObjectNumber() const;

    // The characters as a hex string operand of Tj: four digits per character.
    std::string Codes(const std::vector<char32_t>& characters);

    // Writes the ToUnicode map and the id-to-glyph map for the ids given so far.
    void Finish();

private:
    std::uint16_t IdOf(char32_t character);

    std::unordered_map<char32_t, std::uint16_t> ids_;
    std::vector<char32_t> characters_;  // id - 1 to character

    std::unique_ptr<PdfDictionaryObject> type0_;
    std::unique_ptr<PdfDictionaryObject> cidFont_;
    std::unique_ptr<PdfDictionaryObject> descriptor_;
    std::unique_ptr<PdfStreamObject> fontFile_;
    std::unique_ptr<PdfStreamObject> toUnicode_;
    std::unique_ptr<PdfStreamObject> glyphMap_;
};

// The ToUnicode CMap text for ids 1..characters.size(), character id - 1 each.
std::string PdfToUnicodeCMap(const std::vector<char32_t>& characters);

}  // namespace quoralt
