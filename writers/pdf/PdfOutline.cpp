/*
 * Turns a flat list of titles with levels into the linked tree of a PDF outline. One pass over the
 * entries finds parents and counts descendants, a second creates and numbers the dictionaries, and
 * a last one joins them by reference. With no entries, nothing is added to the object list.
 */
#include "writers/pdf/PdfOutline.h"

#include <cmath>

#include "writers/pdf/PdfUnicode.h"

namespace quoralt {
namespace {

// Tree data for the entry at the same index; Children holds indices into the entries, in document
// order.
struct Node {
    std::vector<std::size_t> Children;
    std::size_t Descendants = 0;
};

// Passes ownership from the default deleter to the one that respects Shared.
PdfObjectPtr Owned(std::unique_ptr<PdfObject> object) { return PdfObjectPtr(object.release()); }

// Works with object numbers, so the parent and all children must be numbered before the call.
void LinkChildren(PdfDictionaryObject& parent, const std::vector<std::size_t>& children,
                  const std::vector<std::unique_ptr<PdfDictionaryObject>>& items) {
    if (children.empty()) {
        return;
    }
    parent.Append("First", PdfRef(items[children.front()]->ObjectNumber));
    parent.Append("Last", PdfRef(items[children.back()]->ObjectNumber));
    for (std::size_t i = 0; i < children.size(); ++i) {
        PdfDictionaryObject& item = *items[children[i]];
        item.Append("Parent", PdfRef(parent.ObjectNumber));
        if (i > 0) {
            item.Append("Prev", PdfRef(items[children[i - 1]]->ObjectNumber));
        }
        if (i + 1 < children.size()) {
            item.Append("Next", PdfRef(items[children[i + 1]]->ObjectNumber));
        }
    }
}

}  // namespace

PdfOutlineObjects BuildPdfOutline(const std::vector<PdfOutlineEntry>& entries,
                                  std::vector<PdfObject*>& objects) {
    PdfOutlineObjects outline;
    if (entries.empty()) {
        return outline;
    }
    std::vector<Node> nodes(entries.size());
    std::vector<std::size_t> topLevel;
    std::vector<std::size_t> open;  // the chain of entries the next one may nest in
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entries at the same or a deeper level cannot be parents. For levels 1, 2, 3, 2 the last
        // entry closes the third and second and nests in the first. A skipped level is harmless: a
        // 3 straight after a 1 becomes its child.
        while (!open.empty() && entries[open.back()].Level >= entries[i].Level) {
            open.pop_back();
        }
        if (open.empty()) {
            topLevel.push_back(i);
        } else {
            nodes[open.back()].Children.push_back(i);
            // Every entry still open is an ancestor, not just the parent. In that example the
            // first entry ends with 3 descendants and the second with 1.
            for (const std::size_t ancestor : open) {
                ++nodes[ancestor].Descendants;
            }
        }
        open.push_back(i);
    }

    outline.Root = std::make_unique<PdfDictionaryObject>();
    PdfAddObject(objects, outline.Root.get());
    // All items get their numbers before any linking, because First, Last and Next point forward.
    for (const PdfOutlineEntry& entry : entries) {
        auto item = std::make_unique<PdfDictionaryObject>();
        PdfAddObject(objects, item.get());
        item->Append("Title", PdfString(PdfTextString(entry.Title)));
        auto destination = std::make_unique<PdfArrayObject>();
        destination->Append(PdfRef(entry.Page));
        destination->Append(PdfName("XYZ"));
        destination->Append(PdfNumber(0));
        destination->Append(PdfNumber(std::round(entry.Top * 100) / 100));
        // A zoom of 0 tells the reader to keep its current magnification.
        destination->Append(PdfNumber(0));
        item->Append("Dest", Owned(std::move(destination)));
        outline.Items.push_back(std::move(item));
    }

    outline.Root->Append("Type", PdfName("Outlines"));
    LinkChildren(*outline.Root, topLevel, outline.Items);
    // A positive count marks a level as open. As every branch is open, the root counts all
    // entries, nested ones included.
    outline.Root->Append("Count", PdfNumber(static_cast<double>(entries.size())));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        LinkChildren(*outline.Items[i], nodes[i].Children, outline.Items);
        if (nodes[i].Descendants > 0) {
            outline.Items[i]->Append("Count", PdfNumber(static_cast<double>(nodes[i].Descendants)));
        }
    }
    // The result owns the dictionaries that objects only points to, so the caller must keep it
    // until they are written.
    return outline;
}

}  // namespace quoralt
