#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "tests/support/LoopbackServer.h"

namespace quoralt::grabtest {

// The pages the tool under test captures, served on 127.0.0.1:
//   /bands/WxH    a page of WxH pixels made of coloured bands (BandsPage)
//   /page/NAME    a short page titled NAME
//   /fixed/KIND/WxH  the bands with a fixed or sticky box (WithFixedBox)
//   /members      a bands page of MembersWidth x MembersHeight with the cookie
//                 MembersCookie, a short "Sign in" page without it
//   /agent        the same page for the user agent KnownAgent only
//   /stream       a page that starts at once and never finishes
//   /arriving     a page that starts at once and never gets to its body: a line of
//                 its head every half second, the root's background ArrivingColour
//   /dialogs      a page that asks questions while it loads and when it scrolls
//   /download     a file that is not a page
//   /silent       a connection that is accepted and never answered
//   /redirect/NAME  302 to /page/NAME
//   /flaky/NAME   the first request dropped unanswered, later ones a page
//   /blank        a page that draws nothing: white all over
//   pages a test adds (AddPage)
// anything else   404 with a small page
class GrabPages {
public:
    std::string Url(const std::string& path) const { return server_.Url(path); }

    // Whether path has been asked for since the server started.
    bool Served(const std::string& path);

    // Serves html at path from now on, answering after delay.
    void AddPage(const std::string& path, std::string html,
                 std::chrono::milliseconds delay = std::chrono::milliseconds::zero());

private:
    struct AddedPage {
        std::string Html;
        std::chrono::milliseconds Delay;
    };

    void Serve(const std::string& path, int connection);

    std::mutex addedMutex_;
    std::map<std::string, AddedPage> added_;
    std::set<std::string> flakySeen_;
    std::set<std::string> served_;

    testing::LoopbackServer server_{
        [this](const std::string& path, int connection) { Serve(path, connection); }};
};

// A standards-mode page width x height pixels of 500-pixel bands, each in its own
// colour with a line of text across it.
std::string BandsPage(int width, int height);
// The colour of band i as blue, green, red.
void BandColour(int band, unsigned char bgr[3]);
constexpr int BandHeight = 500;

// The page with a fixed or sticky box of one kind: header, ribbon, sidebar (100%
// high), bottom (a bar at the bottom), sticky (a sticky header), twocolumns (a
// sticky sidebar in two columns), transformed (fixed inside a transformed box).
std::string WithFixedBox(std::string page, const std::string& kind);

// The background of /arriving's root element, as red, green, blue.
constexpr unsigned char ArrivingColour[3] = {40, 90, 200};

constexpr const char* MembersPath = "/members";
constexpr const char* MembersCookie = "member=yes";
constexpr const char* AgentPath = "/agent";
constexpr const char* KnownAgent = "QuoraltTester/1.0";
constexpr int MembersWidth = 640;
constexpr int MembersHeight = 1500;

using testing::ClosedPort;

}  // namespace quoralt::grabtest
