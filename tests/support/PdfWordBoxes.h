#pragma once

#include <regex>
#include <string>
#include <vector>

namespace quoralt::testing {

// A word poppler found on a PDF page, with its box in points from the page's top-left
// corner; pages counted from 1.
struct FoundWord {
    int Page = 0;
    std::string Text;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

// The words of `pdftotext -bbox` output, page by page, in the order poppler gives them.
inline std::vector<FoundWord> ParseWordBoxes(const std::string& xml) {
    std::vector<FoundWord> words;
    const std::regex element(
        R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    int page = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        if (m[1].length() == 0) {
            ++page;
            continue;
        }
        words.push_back(
            FoundWord{page, m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
    return words;
}

}  // namespace quoralt::testing
