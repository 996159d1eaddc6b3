/*
 * Presents a comparison result in three forms: a phrase for the log line, fields for a JSON
 * record, and a compact string that EncodeChanges writes and DecodeChanges reads back. The first
 * two add nothing when no comparison was asked for, and give the problem text when one was asked
 * for but not completed. The encoder and decoder must agree on the order of the parts, so a change
 * to one needs the same change in the other.
 */
#include "cli/grab/ChangeReport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quoralt {
namespace {

// Written by hand: a decimal comma of the user's locale is neither JSON nor our line.
std::string Decimal(double value, int decimals) {
    // The value is scaled to a whole number and the point is put back by position. Values must be
    // zero or more, since a minus sign would be counted as a digit.
    const double scale = std::pow(10.0, decimals);
    const auto scaled = static_cast<long long>(std::llround(value * scale));
    std::string digits = std::to_string(scaled);
    // Pads so that at least one digit stands before the point: 0.004 with 3 decimals scales to
    // "4", is padded to "0004" and is cut into "0.004".
    if (digits.size() <= static_cast<std::size_t>(decimals)) {
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    return digits.substr(0, digits.size() - static_cast<std::size_t>(decimals)) + "." +
           digits.substr(digits.size() - static_cast<std::size_t>(decimals));
}

// A share in percent with as many decimals as show a change at all: 1.8, 0.004.
std::string Percent(double fraction) {
    // Takes the first number of decimals that doesn't round to zero. A fraction of 0.018 is 1.8
    // percent and gives "1.8" at once; 0.00004 is 0.004 percent, rounds to 0 with one and two
    // decimals, and gives "0.004" with three.
    const double percent = fraction * 100;
    for (int decimals = 1; decimals < 6; ++decimals) {
        if (std::llround(percent * std::pow(10.0, decimals)) >= 1) {
            return Decimal(percent, decimals);
        }
    }
    return Decimal(percent, 6);
}

// The numbers and the region list before the text never contain this character, so the first four
// found are the true boundaries.
constexpr char Separator = '\x1f';

}  // namespace

std::string ChangeText(const ChangeReport& changes) {
    if (changes.Result == ChangeReport::State::NotAsked) {
        return "";
    }
    if (changes.Result != ChangeReport::State::Compared) {
        return changes.Problem;
    }
    if (!changes.Changed()) {
        return "unchanged";
    }
    const std::size_t regions = changes.Regions.size();
    return "changed " + Percent(changes.ChangedFraction()) + "% in " + std::to_string(regions) +
           (regions == 1 ? " region" : " regions");
}

// The result starts with a comma, so it has to follow another member inside an object. quote must
// supply the quotation marks itself, as none are added here.
std::string ChangeJsonFields(const ChangeReport& changes, std::string (*quote)(const std::string&)) {
    if (changes.Result == ChangeReport::State::NotAsked) {
        return "";
    }
    if (changes.Result != ChangeReport::State::Compared) {
        return ",\"changed_pixels\":null,\"changed_fraction\":null,\"changed_regions\":null,\"diff\":null"
               ",\"compare_problem\":" +
               quote(changes.Problem);
    }
    std::string fraction = Decimal(changes.ChangedFraction(), 8);
    // Trims trailing zeros but leaves one digit after the point, as JSON requires: "0.01800000"
    // becomes "0.018" and "0.00000000" becomes "0.0".
    while (fraction.back() == '0' && fraction[fraction.size() - 2] != '.') {
        fraction.pop_back();
    }
    std::string json = ",\"changed_pixels\":" + std::to_string(changes.ChangedPixels);
    json += ",\"changed_fraction\":" + fraction + ",\"changed_regions\":[";
    for (std::size_t i = 0; i < changes.Regions.size(); ++i) {
        // X2 and Y2 lie just past the region: 10,20,110,60 is written as width 100 and height 40.
        const PixelRect& r = changes.Regions[i];
        json += (i == 0 ? "" : ",") + std::string("{\"x\":") + std::to_string(r.X1) +
                ",\"y\":" + std::to_string(r.Y1) + ",\"width\":" + std::to_string(r.X2 - r.X1) +
                ",\"height\":" + std::to_string(r.Y2 - r.Y1) + "}";
    }
    return json + "],\"diff\":" + quote(changes.DiffFile) + ",\"compare_problem\":null";
}

std::string EncodeChanges(const ChangeReport& changes) {
    // With | for the separator, the whole field looks like "state|400|80000|0,0,20,20;|diff.png".
    std::string field = std::to_string(static_cast<int>(changes.Result)) + Separator +
                        std::to_string(changes.ChangedPixels) + Separator + std::to_string(changes.Area) +
                        Separator;
    for (const PixelRect& r : changes.Regions) {
        field += std::to_string(r.X1) + "," + std::to_string(r.Y1) + "," + std::to_string(r.X2) + "," +
                 std::to_string(r.Y2) + ";";
    }
    // The text last: it may hold any character.
    return field + Separator +
           (changes.Result == ChangeReport::State::Compared ? changes.DiffFile : changes.Problem);
}

ChangeReport DecodeChanges(const std::string& field) {
    ChangeReport changes;
    std::size_t parts[4] = {};
    std::size_t at = 0;
    for (std::size_t& part : parts) {
        // Notes where each of the four separators stands and searches on from just after it. With
        // fewer than four the field is not usable, and a default report is returned.
        at = field.find(Separator, at);
        if (at == std::string::npos) {
            return {};
        }
        part = at++;
    }
    const int state = std::atoi(field.c_str());
    // Failed is the upper bound, so a state placed after it in the enum would be refused here
    // until this test is changed.
    if (state < 0 || state > static_cast<int>(ChangeReport::State::Failed)) {
        return {};
    }
    changes.Result = static_cast<ChangeReport::State>(state);
    // strtoull stops at the next separator, so the number needs no cutting out first.
    changes.ChangedPixels = std::strtoull(field.c_str() + parts[0] + 1, nullptr, 10);
    changes.Area = std::strtoull(field.c_str() + parts[1] + 1, nullptr, 10);
    const std::string regions = field.substr(parts[2] + 1, parts[3] - parts[2] - 1);
    for (std::size_t start = 0; start < regions.size();) {
        const std::size_t end = regions.find(';', start);
        PixelRect r;
        // A piece that doesn't give four numbers is passed over and the rest are still read. An
        // empty list never enters the loop.
        if (std::sscanf(regions.c_str() + start, "%d,%d,%d,%d", &r.X1, &r.Y1, &r.X2, &r.Y2) == 4) {
            changes.Regions.push_back(r);
        }
        start = end == std::string::npos ? regions.size() : end + 1;
    }
    (changes.Result == ChangeReport::State::Compared ? changes.DiffFile : changes.Problem) =
        field.substr(parts[3] + 1);
    return changes;
}

}  // namespace quoralt
