/*
 * Rewrites link annotations in place: the action dictionary of a matching web link gives way to a
 * destination on one of the document's own pages. The address is looked up through the caller's
 * function, and the picture's anchors and sheets then turn the fragment into a page and height. A
 * link without a usable target keeps its web action.
 */
#include "writers/pdf/PdfInternalLinks.h"

#include "writers/pdf/PdfDocumentWriter.h"

namespace quoralt {
namespace {

// The URI of a link annotation's action, or null when it has none.
const std::string* ActionUri(const PdfDictionaryObject& annotation) {
    const std::ptrdiff_t action = annotation.Find("A");
    if (action == PdfDictionaryObject::NotFound) {
        return nullptr;
    }
    const auto* entries =
        dynamic_cast<const PdfDictionaryObject*>(annotation.ValueAt(static_cast<std::size_t>(action)));
    if (entries == nullptr) {
        return nullptr;
    }
    const std::ptrdiff_t uri = entries->Find("URI");
    if (uri == PdfDictionaryObject::NotFound) {
        return nullptr;
    }
    const auto* text = dynamic_cast<const PdfStringObject*>(entries->ValueAt(static_cast<std::size_t>(uri)));
    return text != nullptr ? &text->Value : nullptr;
}

}  // namespace

std::size_t JumpWithinDocument(PdfDocument& document, const PdfLinkTargets& targets) {
    std::size_t turned = 0;
    for (const auto& annotation : document.Annotations) {
        const std::string* uri = ActionUri(*annotation);
        if (uri == nullptr) {
            continue;
        }
        const std::optional<PdfLinkTarget> target = targets(*uri);
        if (!target || target->Picture >= document.Pictures.size()) {
            continue;
        }
        const PdfPlacedPicture& picture = document.Pictures[target->Picture];
        // Sheets and Pages run in parallel, since the sheet index found below also selects the
        // page object.
        if (picture.Sheets.empty() || picture.Sheets.size() != picture.Pages.size()) {
            continue;
        }
        // Row 0 stands when the fragment is not among the anchors.
        double row = 0;
        if (const auto anchor = picture.Anchors.find(target->Fragment); anchor != picture.Anchors.end()) {
            row = anchor->second;
        }
        const auto [sheet, top] = PlaceOfRow(picture.Sheets, row);
        auto& entries = annotation->Entries;
        // The entry exists because ActionUri found a string through it. Erasing it can destroy
        // that string, so uri must not be read from here on.
        entries.erase(entries.begin() + annotation->Find("A"));
        annotation->Append("Dest", PdfObjectPtr(PdfDestination(picture.Pages[sheet], top).release()));
        ++turned;
    }
    return turned;
}

}  // namespace quoralt
