#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quoralt::grabtest {

// A small HTTP server on 127.0.0.1 for the tool under test, answering every request
// on its own thread:
//   /bands/WxH    a page of WxH pixels made of coloured bands (BandsPage)
//   /page/NAME    a short page titled NAME
//   /members      a bands page of MembersWidth x MembersHeight with the cookie
//                 MembersCookie, a short "Sign in" page without it
//   /agent        the same page for the user agent KnownAgent only
//   /fixed/KIND/WxH  the bands with a fixed or sticky box (WithFixedBox)
//   /stream       a page that starts at once and never finishes
//   /dialogs      a page that asks questions while it loads and when it scrolls
//   /download     a file that is not a page
//   /silent       a connection that is accepted and never answered
// anything else   404 with a small page
class PageServer {
public:
    PageServer();
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    std::string Url(const std::string& path) const;

private:
    void AcceptLoop();
    void Serve(int connection);
    // Waits up to milliseconds; false once the server is stopping or the peer left.
    bool Linger(int connection, int milliseconds) const;

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex workersMutex_;
    std::vector<std::thread> workers_;
};

// A standards-mode page width x height pixels of 500-pixel bands, each in its own
// colour with a line of text across it.
std::string BandsPage(int width, int height);
// The page with a fixed or sticky box of one kind: header, ribbon, sidebar (100%
// high), bottom (a bar at the bottom), sticky (a sticky header), twocolumns (a
// sticky sidebar in two columns), transformed (fixed inside a transformed box).
std::string WithFixedBox(std::string page, const std::string& kind);
// The colour of band i as blue, green, red.
void BandColour(int band, unsigned char bgr[3]);
constexpr int BandHeight = 500;

constexpr const char* MembersPath = "/members";
constexpr const char* MembersCookie = "member=yes";
constexpr const char* AgentPath = "/agent";
constexpr const char* KnownAgent = "QuoraltTester/1.0";
constexpr int MembersWidth = 640;
constexpr int MembersHeight = 1500;

// A port on 127.0.0.1 that nothing listens on (and that WebKit does not refuse).
int ClosedPort();

}  // namespace quoralt::grabtest
