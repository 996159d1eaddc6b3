#pragma once

#include <string>

#include "tests/support/LoopbackServer.h"

namespace quoralt::grabtest {

// The pages the tool under test captures, served on 127.0.0.1:
//   /bands/WxH    a page of WxH pixels made of coloured bands (BandsPage)
//   /page/NAME    a short page titled NAME
//   /stream       a page that starts at once and never finishes
//   /dialogs      a page that asks questions while it loads and when it scrolls
//   /download     a file that is not a page
//   /silent       a connection that is accepted and never answered
// anything else   404 with a small page
class GrabPages {
public:
    std::string Url(const std::string& path) const { return server_.Url(path); }

private:
    void Serve(const std::string& path, int connection);

    testing::LoopbackServer server_{
        [this](const std::string& path, int connection) { Serve(path, connection); }};
};

// A standards-mode page width x height pixels of 500-pixel bands, each in its own
// colour with a line of text across it.
std::string BandsPage(int width, int height);
// The colour of band i as blue, green, red.
void BandColour(int band, unsigned char bgr[3]);
constexpr int BandHeight = 500;

using testing::ClosedPort;

}  // namespace quoralt::grabtest
