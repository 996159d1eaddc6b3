#pragma once

#include <cstdlib>
#include <string>

namespace quoralt::grabtest {

// A colour a fixture paints, to probe a capture's pixels for.
struct Rgb {
    int R, G, B;
};

// Whether a pixel of a capture (blue, green, red) shows the colour, allowing for the
// small shifts of JPG and colour management.
inline bool Near(const unsigned char* bgr, Rgb colour) {
    return std::abs(bgr[2] - colour.R) <= 8 && std::abs(bgr[1] - colour.G) <= 8 &&
           std::abs(bgr[0] - colour.B) <= 8;
}

// The pixel as rgb(R,G,B), for failure messages.
inline std::string Describe(const unsigned char* bgr) {
    return "rgb(" + std::to_string(bgr[2]) + "," + std::to_string(bgr[1]) + "," + std::to_string(bgr[0]) +
           ")";
}

}  // namespace quoralt::grabtest
