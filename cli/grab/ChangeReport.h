#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "image/PixelRect.h"

namespace quoralt {

// What the comparison with an earlier run (--compare-with) found for one address.
struct ChangeReport {
    enum class State { NotAsked, NoEarlier, Compared, Failed };
    State Result = State::NotAsked;
    std::size_t ChangedPixels = 0;
    // The pixels compared: the larger width by the larger height of the two pictures.
    std::size_t Area = 0;
    // Boxes around the changes, in CSS pixels of the page.
    std::vector<PixelRect> Regions;
    // NAME.diff.png, written when something changed.
    std::string DiffFile;
    // Why nothing was compared (NoEarlier, Failed).
    std::string Problem;

    bool Changed() const { return Result == State::Compared && ChangedPixels > 0; }
    double ChangedFraction() const {
        return Area > 0 ? static_cast<double>(ChangedPixels) / static_cast<double>(Area) : 0.0;
    }
};

// For the address's line: "changed 1.8% in 2 regions", "unchanged", why nothing was
// compared, or empty when no comparison was asked for.
std::string ChangeText(const ChangeReport& changes);

// The report's fields, each with a leading comma: changed_pixels, changed_fraction,
// changed_regions (x, y, width and height in CSS pixels), diff and compare_problem;
// null where they do not apply. Empty when no comparison was asked for. quote: text as
// a JSON string, empty text as null.
std::string ChangeJsonFields(const ChangeReport& changes, std::string (*quote)(const std::string&));

// One field of a worker's record, and back (an empty or unreadable field: NotAsked).
std::string EncodeChanges(const ChangeReport& changes);
ChangeReport DecodeChanges(const std::string& field);

}  // namespace quoralt
