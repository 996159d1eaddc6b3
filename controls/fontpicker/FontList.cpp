/*
 * Keeps the state of a font picker apart from its drawing. Fill turns font reports into sorted
 * "Name=CODE" items; the lookups then set the chosen index and hand over to CommitChoice, which
 * records the name and maintains the recently used entries. Those entries are copies placed in
 * front of the sorted items, so a name can occur twice, and usedCount_ marks where the sorted part
 * begins. Fill resets the section and the index but leaves the last committed name.
 */
#include "controls/fontpicker/FontList.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/Error.h"

namespace quoralt {
namespace {

// Case-folded text, or the text itself when it is not valid UTF-8.
std::string FoldCase(const std::string& text) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* folded = g_utf8_casefold(text.data(), static_cast<gssize>(text.size()));
    std::string result(folded);
    g_free(folded);
    return result;
}

// A key whose byte order is the locale order of the case-folded text.
std::string SortKey(const std::string& text) {
    std::string folded = FoldCase(text);
    if (!g_utf8_validate(folded.data(), static_cast<gssize>(folded.size()), nullptr)) return folded;
    gchar* key = g_utf8_collate_key(folded.data(), static_cast<gssize>(folded.size()));
    std::string result(key);
    g_free(key);
    return result;
}

}  // namespace

std::string FontKindCode(const FontReport& report) {
    // The order decides mixed cases: a bitmap symbol font is "R", and a scalable symbol font with
    // Latin letters is "TS".
    if (!report.Scalable) return "R";
    if (report.Symbol) return "TS";
    if (report.CoversLatin) return "TA";
    return "";
}

bool FontTypesAdmit(const FontKinds& types, const std::string& code) {
    if (code == "TA") return types.Contains(FontKind::TrueTypeAnsi);
    if (code == "TS") return types.Contains(FontKind::TrueTypeSymbol);
    if (code == "R") return types.Contains(FontKind::Raster);
    // The empty code ends here, so Fill leaves out scalable fonts that are neither symbol fonts
    // nor cover Latin.
    return false;
}

std::string ItemFaceName(const std::string& item) { return item.substr(0, item.find('=')); }

std::string ItemKindCode(const std::string& item) {
    std::size_t equals = item.find('=');
    return equals == std::string::npos ? std::string() : item.substr(equals + 1);
}

void FontList::Fill(const std::vector<FontReport>& reports, const FontKinds& types) {
    usedCount_ = 0;
    items_.clear();
    itemIndex_ = -1;

    std::vector<std::pair<std::string, std::string>> keyed;  // sort key, item
    for (const FontReport& report : reports) {
        if (report.FaceName.empty() || report.FaceName.front() == '@') continue;  // vertical-writing variants
        std::string code = FontKindCode(report);
        if (!FontTypesAdmit(types, code)) continue;
        std::string item = report.FaceName + "=" + code;
        // std::move is just a cast here; the text is taken while the pair is built, after SortKey
        // has returned.
        keyed.emplace_back(SortKey(item), std::move(item));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    items_.reserve(keyed.size());
    for (auto& entry : keyed) items_.push_back(std::move(entry.second));
}

void FontList::SetItemIndex(int index) { itemIndex_ = (index >= 0 && index < Count()) ? index : -1; }

std::string FontList::CodeForDrawing(int index) const {
    if (index < 0 || index >= Count()) return "";
    std::string name = ItemFaceName(items_[static_cast<std::size_t>(index)]);
    for (const std::string& item : items_) {
        if (ItemFaceName(item) == name) return ItemKindCode(item);
    }
    return "";
}

void FontList::SetMaxUsed(int maxUsed) {
    if (maxUsed < 0) throw Error("The number of used fonts must not be negative", ErrorKind::InvalidInput);
    maxUsed_ = maxUsed;
}

void FontList::CommitChoice() {
    if (itemIndex_ < 0) return;
    // A copy is needed, because the rotate, insert and erase below shift the strings in items_.
    const std::string chosen = items_[static_cast<std::size_t>(itemIndex_)];
    fontName_ = ItemFaceName(chosen);
    listDropped_ = false;
    if (!moveUsedToTop_) return;
    if (itemIndex_ == 0) return;

    auto usedEnd = items_.begin() + usedCount_;
    // The search stops at the end of the used section, since the sorted part holds the same text.
    // With A, B, C and no used entries, choosing C gives C, A, B, C and usedCount_ 1; choosing the
    // last C again finds the copy and adds nothing.
    auto found = std::find(items_.begin(), usedEnd, chosen);
    if (found != usedEnd) {
        std::rotate(items_.begin(), found, found + 1);
    } else {
        items_.insert(items_.begin(), chosen);
        ++usedCount_;
    }
    if (maxUsed_ != 0 && usedCount_ > maxUsed_) {
        // With a limit of 5, a sixth used entry makes items_[5] the oldest one, and it is erased.
        // Its counterpart in the sorted part stays.
        items_.erase(items_.begin() + maxUsed_);
        --usedCount_;
    }
    itemIndex_ = 0;
}

bool FontList::SetFontName(const std::string& text) {
    // An empty text would be found in the first item, so it is refused before the search.
    if (text.empty()) return false;
    for (int i = 0; i < Count(); ++i) {
        if (items_[static_cast<std::size_t>(i)].find(text) != std::string::npos) {
            itemIndex_ = i;
            CommitChoice();
            return true;
        }
    }
    return false;
}

bool FontList::ChooseExactName(const std::string& name) {
    const std::string wanted = FoldCase(name);
    for (int i = 0; i < Count(); ++i) {
        if (FoldCase(ItemFaceName(items_[static_cast<std::size_t>(i)])) == wanted) {
            itemIndex_ = i;
            CommitChoice();
            return true;
        }
    }
    return false;
}

bool FontList::RestoreStoredFontName(const std::string& stored) {
    const std::string name = ItemFaceName(stored);
    // The exact search must come first: with "Arial Black=TA" on top of the used section, the
    // substring search for "Arial" would choose that item.
    return ChooseExactName(name) || SetFontName(name);
}

bool FontList::ChosenChangedWhileClosed() {
    if (listDropped_ || itemIndex_ < 0) return false;
    // The items are not reordered here, so stepping with the arrow keys keeps its place in the
    // list.
    fontName_ = ItemFaceName(items_[static_cast<std::size_t>(itemIndex_)]);
    return true;
}

}  // namespace quoralt
