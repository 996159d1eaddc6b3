#include "writers/pdf/PdfGlyphlessFont.h"

#include <array>
#include <string>
#include <string_view>

namespace quoralt {
namespace {

constexpr int UnitsPerEm = 1000;
constexpr int GlyphCount = 2;

class BigEndian {
public:
    BigEndian& U16(int value) {
        bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        return *this;
    }
    BigEndian& U32(std::uint32_t value) {
        U16(static_cast<int>(value >> 16));
        return U16(static_cast<int>(value & 0xFFFF));
    }
    std::vector<std::uint8_t> bytes;
};

std::uint32_t CheckSum(const std::vector<std::uint8_t>& data) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            word = (word << 8) | (i + k < data.size() ? data[i + k] : 0U);
        }
        sum += word;
    }
    return sum;
}

std::vector<std::uint8_t> Head() {
    BigEndian t;
    t.U32(0x00010000).U32(0x00010000);
    t.U32(0);           // checkSumAdjustment, set once the whole font is known
    t.U32(0x5F0F3CF5);  // magic number
    t.U16(0x000B);      // baseline and left side bearing at 0, integer scaling
    t.U16(UnitsPerEm);
    t.U32(0).U32(0).U32(0).U32(0);  // created, modified
    t.U16(0).U16(GlyphlessDescent & 0xFFFF).U16(GlyphlessAdvance).U16(GlyphlessAscent);
    t.U16(0);  // macStyle
    t.U16(3);  // lowestRecPPEM
    t.U16(2);  // fontDirectionHint
    t.U16(0);  // short loca offsets
    t.U16(0);  // glyphDataFormat
    return t.bytes;
}

std::vector<std::uint8_t> HorizontalHeader() {
    BigEndian t;
    t.U32(0x00010000).U16(GlyphlessAscent).U16(GlyphlessDescent & 0xFFFF).U16(0);
    t.U16(GlyphlessAdvance).U16(0).U16(0).U16(0);
    t.U16(1).U16(0).U16(0);  // caret: vertical
    t.U16(0).U16(0).U16(0).U16(0);
    t.U16(0);  // metricDataFormat
    t.U16(GlyphCount);
    return t.bytes;
}

std::vector<std::uint8_t> MaximumProfile() {
    BigEndian t;
    t.U32(0x00010000).U16(GlyphCount);
    t.U16(0).U16(0).U16(0).U16(0);  // points and contours, simple and composite
    t.U16(2);                       // zones
    for (int i = 0; i < 8; ++i) {
        t.U16(0);
    }
    return t.bytes;
}

std::vector<std::uint8_t> HorizontalMetrics() {
    BigEndian t;
    for (int glyph = 0; glyph < GlyphCount; ++glyph) {
        t.U16(GlyphlessAdvance).U16(0);
    }
    return t.bytes;
}

// Every glyph starts and ends at offset 0 of an empty glyf table: no outline at all.
std::vector<std::uint8_t> Locations() {
    BigEndian t;
    for (int i = 0; i <= GlyphCount; ++i) {
        t.U16(0);
    }
    return t.bytes;
}

// Windows Unicode, format 4 with only the closing segment: no character has a glyph
// of its own; the PDF picks glyphs by number.
std::vector<std::uint8_t> CharacterMap() {
    BigEndian t;
    t.U16(0).U16(1).U16(3).U16(1).U32(12);
    t.U16(4).U16(24).U16(0).U16(2).U16(2).U16(0).U16(0);
    t.U16(0xFFFF).U16(0).U16(0xFFFF).U16(1).U16(0);
    return t.bytes;
}

std::vector<std::uint8_t> Names() {
    constexpr std::string_view name = "QuoraltGlyphless";
    const std::array<int, 3> nameIds = {1, 4, 6};  // family, full name, PostScript name
    BigEndian t;
    t.U16(0).U16(static_cast<int>(nameIds.size())).U16(6 + 12 * static_cast<int>(nameIds.size()));
    for (const int id : nameIds) {
        t.U16(3).U16(1).U16(0x409).U16(id).U16(static_cast<int>(name.size() * 2)).U16(0);
    }
    for (const char c : name) {
        t.U16(c);
    }
    return t.bytes;
}

std::vector<std::uint8_t> PostScript() {
    BigEndian t;
    t.U32(0x00030000).U32(0).U16(-100 & 0xFFFF).U16(50).U32(0);
    t.U32(0).U32(0).U32(0).U32(0);
    return t.bytes;
}

}  // namespace

std::vector<std::uint8_t> GlyphlessTrueTypeFont() {
    struct Table {
        std::string_view Tag;
        std::vector<std::uint8_t> Data;
    };
    // In tag order, as the table directory must list them.
    const std::array<Table, 9> tables = {{
        {"cmap", CharacterMap()},
        {"glyf", {}},
        {"head", Head()},
        {"hhea", HorizontalHeader()},
        {"hmtx", HorizontalMetrics()},
        {"loca", Locations()},
        {"maxp", MaximumProfile()},
        {"name", Names()},
        {"post", PostScript()},
    }};
    const int count = static_cast<int>(tables.size());
    BigEndian font;
    // 9 tables: the largest power of two not above it is 8 = 2^3.
    font.U32(0x00010000).U16(count).U16(8 * 16).U16(3).U16(count * 16 - 8 * 16);
    std::uint32_t offset = 12 + 16 * static_cast<std::uint32_t>(count);
    std::size_t headOffset = 0;
    for (const Table& table : tables) {
        for (const char c : table.Tag) {
            font.bytes.push_back(static_cast<std::uint8_t>(c));
        }
        font.U32(CheckSum(table.Data)).U32(offset).U32(static_cast<std::uint32_t>(table.Data.size()));
        if (table.Tag == "head") {
            headOffset = offset;
        }
        offset += (static_cast<std::uint32_t>(table.Data.size()) + 3) & ~3U;
    }
    for (const Table& table : tables) {
        font.bytes.insert(font.bytes.end(), table.Data.begin(), table.Data.end());
        font.bytes.resize((font.bytes.size() + 3) & ~std::size_t{3});
    }
    const std::uint32_t adjustment = 0xB1B0AFBA - CheckSum(font.bytes);
    for (int k = 0; k < 4; ++k) {
        font.bytes[headOffset + 8 + static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(adjustment >> (24 - 8 * k));
    }
    return font.bytes;
}

}  // namespace quoralt
