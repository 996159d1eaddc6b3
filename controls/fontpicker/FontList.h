#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace quoralt {

// The kinds of font the picker can offer.
enum class FontKind { TrueTypeAnsi, TrueTypeSymbol, Raster };

// A set of FontKind.
class FontKinds {
public:
    FontKinds() = default;
    FontKinds(std::initializer_list<FontKind> types) {
        for (FontKind type : types) Include(type);
    }
    static FontKinds All() { return {FontKind::TrueTypeAnsi, FontKind::TrueTypeSymbol, FontKind::Raster}; }
    void Include(FontKind type) { bits_ |= Bit(type); }
    bool Contains(FontKind type) const { return (bits_ & Bit(type)) != 0; }
    bool operator==(const FontKinds&) const = default;

private:
    static unsigned Bit(FontKind type) { return 1u << static_cast<unsigned>(type); }
    unsigned bits_ = 0;
};

// What the font enumeration tells about one typeface.
struct FontReport {
    std::string FaceName;
    bool Scalable = false;     // outline font; false for a bitmap font
    bool Symbol = false;       // uses the symbol-font encoding
    bool CoversLatin = false;  // has the basic Latin letters
};

// The item code of a typeface: "TA" for a scalable font covering Latin, "TS"
// for a scalable symbol font, "R" for a bitmap font, empty for any other.
std::string FontKindCode(const FontReport& report);

// True when `type` admits the code ("TA", "TS" or "R").
bool FontTypesAdmit(const FontKinds& types, const std::string& code);

// The text before the first "=" of an item ("Arial=TA" -> "Arial").
std::string ItemFaceName(const std::string& item);
// The text after the first "=" of an item, empty without one.
std::string ItemKindCode(const std::string& item);

// The picker's list without any drawing: the items ("Name=CODE"), the chosen
// index, the used section at the top and the font name last committed.
// The widget keeps one and asks it for everything but pixels.
class FontList {
public:
    // Empties the list and the used section, then adds every report the
    // types admit, skipping "@" faces, sorted in the user's locale order, letter case ignored.
    void Fill(const std::vector<FontReport>& reports, const FontKinds& types);

    const std::vector<std::string>& Items() const { return items_; }
    int Count() const { return static_cast<int>(items_.size()); }
    int UsedCount() const { return usedCount_; }

    // -1 when no item is chosen. Setting an index outside the list chooses none.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);

    // The code of the first item whose name equals the name of item `index`.
    std::string CodeForDrawing(int index) const;

    // The face name of the last committed choice.
    const std::string& FontName() const { return fontName_; }
    // Chooses the first item whose whole text contains `text` (letter case
    // counts) and commits it. Returns false, changing nothing, when `text` is
    // empty or no item contains it.
    bool SetFontName(const std::string& text);

    // Chooses the first item whose name is `name` with letter case ignored and
    // commits it. Returns false, changing nothing, when there is none.
    bool ChooseExactName(const std::string& name);

    // Restores what the settings store keeps ("Arial" or "Arial=TA"): the part
    // from "=" on is dropped; an item with exactly that name (case ignored) is
    // chosen, otherwise the name is written as SetFontName does. Returns
    // false when neither found an item.
    bool RestoreStoredFontName(const std::string& stored);

    bool ListDropped() const { return listDropped_; }
    void SetListDropped(bool dropped) { listDropped_ = dropped; }

    bool MoveUsedToTop() const { return moveUsedToTop_; }
    void SetMoveUsedToTop(bool move) { moveUsedToTop_ = move; }
    // Largest number of used entries; 0 means no limit. A negative number is
    // refused with an Error (it would delete outside the list).
    int MaxUsed() const { return maxUsed_; }
    void SetMaxUsed(int maxUsed);

    // Takes the chosen item as the font: FontName, the list closed, and the
    // item copied (or moved) to the top of the used section.
    void CommitChoice();

    // The chosen item changed while the list is closed (arrow keys): FontName
    // follows it. Returns true when the click event is due (the list is closed
    // and an item is chosen).
    bool ChosenChangedWhileClosed();

private:
    std::vector<std::string> items_;
    int usedCount_ = 0;
    int itemIndex_ = -1;
    std::string fontName_;
    bool listDropped_ = false;
    bool moveUsedToTop_ = true;
    int maxUsed_ = 5;
};

}  // namespace quoralt
