/*
 * Turns the words, links and headings of a captured page into invisible text operators, link
 * annotations and outline entries for its sheets. MapSheets reduces each planned sheet to an
 * origin and a scale. BuildPageText then picks a sheet for each box with SheetHolding and converts
 * the box with MapBox, while headings and link targets inside the document go through PlaceOfRow.
 * Picture rows count downwards and PDF points upwards, so heights are subtracted from the sheet's
 * top. The list of page object numbers has to run parallel to the sheets.
 */
#include "writers/pdf/PdfTextLayer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "writers/pdf/PdfGlyphlessFont.h"
#include "writers/pdf/PdfTextFont.h"
#include "writers/pdf/PdfUnicode.h"

namespace quoralt {
namespace {

// Hundredths of a point, finer than any reader places text, without trailing zeros.
// Written straight into the layer: a page has tens of thousands of words.
void AppendNumber(std::string& out, double value) {
    char text[512];  // the longest double written out in full
    // to_chars writes a point as the decimal separator in every locale, as PDF syntax requires.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    std::string_view digits(text, static_cast<std::size_t>(result.ptr - text));
    // 12.00 becomes 12 and 12.50 becomes 12.5; the zeros of 100 stay, because only the fraction is
    // trimmed.
    if (digits.ends_with(".00")) {
        digits.remove_suffix(3);
    } else if (digits.ends_with('0')) {
        digits.remove_suffix(1);
    }
    out += digits;
}

PdfObjectPtr Owned(std::unique_ptr<PdfObject> object) { return PdfObjectPtr(object.release()); }

// Control characters draw nothing and mean nothing to a search.
std::vector<char32_t> Printable(const std::string& text) {
    std::vector<char32_t> characters = Utf8CodePoints(text);
    std::erase_if(characters, [](char32_t c) { return c < 0x20 || c == 0x7F; });
    return characters;
}

// One text object whose run of blank glyphs spans the word's box exactly: the font
// size is the box's height, the horizontal scale stretches the advances to its width.
void AppendWord(std::string& out, const PageWord& word, const PdfSheetMapping& sheet, PdfTextFont& font,
                const std::string& fontName) {
    const std::vector<char32_t> characters = Printable(word.Text);
    const PdfRect rect = MapBox(sheet, word.Box);
    const double size = rect.Top - rect.Bottom;
    const double width = rect.Right - rect.Left;
    // The negated comparisons also reject NaN. A box below a hundredth of a point could be printed
    // as size 0, and a zero size would make the division by the advance below meaningless.
    if (characters.empty() || !(size >= 0.01) || !(width >= 0.01) || !std::isfinite(size + width) ||
        !std::isfinite(rect.Left + rect.Bottom)) {
        return;
    }
    // The run's width without stretching. If it is 40 points and the box is 30 wide, the scale
    // written below is 75 percent.
    const double advance = static_cast<double>(characters.size()) * GlyphlessAdvance / 1000.0 * size;
    // Chosen so that the glyphs' descent, measured from the baseline, lands on the box's bottom
    // edge.
    const double baseline = rect.Bottom - size * GlyphlessDescent / 1000.0;
    // A right-to-left word comes in the order it is drawn, which is what readers
    // reorder from: poppler reads it back in logical order, and an /ActualText in
    // logical order made it come out reversed, so none is added.
    out += "BT\n/";
    out += fontName;
    out += ' ';
    AppendNumber(out, size);
    out += " Tf\n";
    AppendNumber(out, 100 * width / advance);
    out += " Tz\n";
    AppendNumber(out, rect.Left);
    out += ' ';
    AppendNumber(out, baseline);
    out += " Td\n<";
    out += font.Codes(characters);
    out += "> Tj\nET\n";
}

// An address as a PDF URI: seven-bit ASCII, anything else percent-encoded.
std::string UriBytes(const std::string& address) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        // A space becomes %20 and the two UTF-8 bytes C3 A9 become %C3%A9. A percent sign passes
        // unchanged, so an address already encoded is not encoded twice.
        if (byte <= 0x20 || byte >= 0x7F) {
            out += '%';
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::pair<std::size_t, double> PlaceOfRow(const std::vector<PdfSheetMapping>& sheets, double row) {
    const double last = sheets.back().EndRow - 1;
    // EndRow is exclusive: in a picture of 1000 rows, row 1500 is held at 999. NaN and infinities
    // become row 0. The sheets must not be empty, since back() is read first.
    const double held = std::isfinite(row) ? std::clamp(row, 0.0, std::max(0.0, last)) : 0.0;
    // Height 0 asks for the sheet that contains the row itself; a result of -1 falls back to the
    // first sheet.
    const int index = std::max(0, SheetHolding(sheets, held, 0));
    const PdfSheetMapping& sheet = sheets[static_cast<std::size_t>(index)];
    return {static_cast<std::size_t>(index), sheet.Top - (held - sheet.FirstRow) * sheet.ScaleY};
}

std::unique_ptr<PdfArrayObject> PdfDestination(std::int32_t page, double top) {
    auto destination = std::make_unique<PdfArrayObject>();
    destination->Append(PdfRef(page));
    destination->Append(PdfName("XYZ"));
    // Left edge of the sheet, the place at the top, zoom 0: the reader's zoom stays.
    destination->Append(PdfNumber(0));
    destination->Append(PdfNumber(std::round(top * 100) / 100));
    destination->Append(PdfNumber(0));
    return destination;
}

namespace {

std::unique_ptr<PdfDictionaryObject> LinkAnnotation(const PageLink& link, const PdfRect& rect,
                                                    const std::vector<PdfSheetMapping>& sheets,
                                                    const std::vector<std::int32_t>& pages) {
    auto annotation = std::make_unique<PdfDictionaryObject>();
    annotation->Append("Type", PdfName("Annot"));
    annotation->Append("Subtype", PdfName("Link"));
    auto area = std::make_unique<PdfArrayObject>();
    for (const double edge : {rect.Left, rect.Bottom, rect.Right, rect.Top}) {
        area->Append(PdfNumber(std::round(edge * 100) / 100));
    }
    annotation->Append("Rect", Owned(std::move(area)));
    auto border = std::make_unique<PdfArrayObject>();
    // Zero corner radii and zero width: without this entry a reader would draw its default
    // one-point frame around the link.
    for (int i = 0; i < 3; ++i) {
        border->Append(PdfNumber(0));
    }
    annotation->Append("Border", Owned(std::move(border)));
    // The address wins when a link has both targets. Reading TargetRow in the other branch relies
    // on BuildPageText having skipped links with neither.
    if (!link.Uri.empty()) {
        auto action = std::make_unique<PdfDictionaryObject>();
        action->Append("S", PdfName("URI"));
        action->Append("URI", PdfString(UriBytes(link.Uri)));
        annotation->Append("A", Owned(std::move(action)));
    } else {
        const auto [sheet, top] = PlaceOfRow(sheets, *link.TargetRow);
        annotation->Append("Dest", Owned(PdfDestination(pages[sheet], top)));
    }
    return annotation;
}

}  // namespace

std::vector<PdfSheetMapping> MapSheets(const std::vector<PdfSheet>& sheets, int imageWidth) {
    std::vector<PdfSheetMapping> mappings;
    for (const PdfSheet& sheet : sheets) {
        // Each sheet needs at least one strip. The first gives the origin and the scale for the
        // whole sheet, the last only the end row, so all strips must share one scale and follow on
        // from each other.
        const PdfStrip& first = sheet.Strips.front();
        const PdfStrip& last = sheet.Strips.back();
        mappings.push_back(PdfSheetMapping{first.Top, last.Top + last.Rows, first.X, first.Y + first.Height,
                                           first.Width / imageWidth, first.Height / first.Rows});
    }
    return mappings;
}

int SheetHolding(const std::vector<PdfSheetMapping>& sheets, double top, double height) {
    int best = -1;
    double mostRows = 0;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const PdfSheetMapping& sheet = sheets[i];
        // The end row is excluded, so a row on the border of two sheets belongs to the later one.
        // A NaN height also takes this branch.
        if (!(height > 0)) {
            if (top >= sheet.FirstRow && top < sheet.EndRow) {
                return static_cast<int>(i);
            }
            continue;
        }
        const double rows =
            std::min<double>(sheet.EndRow, top + height) - std::max<double>(sheet.FirstRow, top);
        // With sheets of rows 0 to 999 and 1000 to 1999, a box at 990 of height 30 has 10 rows on
        // the first and 20 on the second, which wins. On a tie the earlier sheet stays.
        if (rows > mostRows) {
            mostRows = rows;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// With Top 842, FirstRow 1000 and ScaleY 0.5, a box at row 1100 of height 20 spans 792 down to
// 782. Nothing is clipped, so a box across two sheets reaches past the edge of its own.
PdfRect MapBox(const PdfSheetMapping& sheet, const TextBox& box) {
    const double top = sheet.Top - (box.Top - sheet.FirstRow) * sheet.ScaleY;
    const double left = sheet.Left + box.Left * sheet.ScaleX;
    return PdfRect{left, top - box.Height * sheet.ScaleY, left + box.Width * sheet.ScaleX, top};
}

PdfPageTextParts BuildPageText(const PageText& text, const std::vector<PdfSheetMapping>& sheets,
                               const std::vector<std::int32_t>& pages, PdfTextFont* font,
                               const std::string& fontName, std::int32_t firstSheetNumber) {
    PdfPageTextParts parts;
    parts.Layers.resize(sheets.size());
    parts.Links.resize(sheets.size());
    if (sheets.empty()) {
        return parts;
    }
    for (const PageWord& word : text.Words) {
        const int sheet = SheetHolding(sheets, word.Box.Top, word.Box.Height);
        if (sheet >= 0 && font != nullptr) {
            const auto index = static_cast<std::size_t>(sheet);
            AppendWord(parts.Layers[index], word, sheets[index], *font, fontName);
        }
    }
    for (std::string& layer : parts.Layers) {
        // Sheets without words keep an empty string, which means no layer. The q and Q pair keeps
        // the render mode from affecting whatever is drawn afterwards.
        if (!layer.empty()) {
            layer = "q\n3 Tr\n" + layer + "Q";  // render mode 3: neither filled nor stroked
        }
    }

    for (const PageLink& link : text.Links) {
        if (link.Uri.empty() && !link.TargetRow) {
            continue;
        }
        // A link gets one annotation per box, so one that wraps over several lines can be clicked
        // on each.
        for (const TextBox& box : link.Boxes) {
            const int sheet = SheetHolding(sheets, box.Top, box.Height);
            // SheetHolding can find a sheet for a box without height, so the size is tested as
            // well.
            if (sheet < 0 || !(box.Width > 0) || !(box.Height > 0)) {
                continue;
            }
            const auto index = static_cast<std::size_t>(sheet);
            parts.Links[index].push_back(LinkAnnotation(link, MapBox(sheets[index], box), sheets, pages));
        }
    }

    const std::string title = text.Title.empty() ? "Page " + std::to_string(firstSheetNumber) : text.Title;
    // The page's own entry comes first at level 0, so that the headings after it nest beneath it.
    parts.Outline.push_back(PdfOutlineEntry{title, 0, pages.front(), sheets.front().Top});
    for (const PageHeading& heading : text.Headings) {
        if (heading.Text.empty()) {
            continue;
        }
        const auto [sheet, top] = PlaceOfRow(sheets, heading.Row);
        // Level 5 becomes 3 and level 0 becomes 1, so no heading rises to the level of a page.
        parts.Outline.push_back(
            PdfOutlineEntry{heading.Text, std::clamp(heading.Level, 1, 3), pages[sheet], top});
    }
    return parts;
}

}  // namespace quoralt
