// quoralt-grab against servers that ask for a sign-in, read request headers or
// present a certificate no one vouches for.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "image/readers/ImageReaders.h"
#include "tests/grab/GrabPages.h"
#include "tests/grab/ToolRun.h"
#include "tests/support/LoopbackServer.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using grabtest::RunGrabTool;
using grabtest::ToolResult;
using grabtest::ToolRunOptions;
using testing::LoopbackServer;

// Checks how the tool deals with sign-in, extra request headers and an untrusted certificate,
// using a loopback server inside the test and an openssl server for HTTPS. Serve reports what it
// received through things a capture shows: the page title, which ends up in the picture's file
// name, and the background colour. The fixture's Grab runs the tool into the shots folder and
// checks its error output for the two secrets below; the tests then look at exit code, error
// lines, elapsed time and pictures. A test with several cases empties shots before each one.
constexpr const char* Password = "pa:ss";
// "ann:pa:ss" in Basic authentication.
constexpr const char* GoodAuthorization = "Basic YW5uOnBhOnNz";
// Sits in the value of X-Probe, and Grab searches for this text in what the tool writes, so it
// must not occur in any expected message.
constexpr const char* HeaderSecret = "token42";

std::string Page(const std::string& title, const std::string& head = {}) {
    return "<!DOCTYPE html><html><head><title>" + title + "</title>" + head + "</head><body><h1>" + title +
           "</h1></body></html>";
}

// /staff      the page "Welcome" for ann:pa:ss, else 401 for the realm "Staff"
// /echo       titled "Echo matched" when X-Probe carries the token, else "Echo missing";
//             its style sheet paints the page green when X-Probe and X-Second came
//             with the sheet's request too, else red
// /hold       answers nothing until the test ends
void Serve(const LoopbackServer& server, const std::string& path, int connection) {
    // Extra holds whole header lines, each with its own line end, as the sign-in challenge below
    // does.
    const auto html = [&](const std::string& status, const std::string& body, const std::string& extra = {}) {
        LoopbackServer::Respond(connection, status, "text/html", body, extra);
    };
    // Worked out for the request now being served, so the page and its style sheet each get their
    // own answer.
    const bool probed = LoopbackServer::RequestHeader("X-Probe") == HeaderSecret;
    if (path == "/staff") {
        // The header has to match in full; a wrong password gets the same 401 and challenge as
        // none at all. It is the tool that must tell the two cases apart in its message.
        if (LoopbackServer::RequestHeader("Authorization") == GoodAuthorization) {
            html("200 OK", Page("Welcome"));
        } else {
            html("401 Unauthorized", Page("Denied"), "WWW-Authenticate: Basic realm=\"Staff\"\r\n");
        }
    } else if (path == "/echo") {
        html("200 OK",
             Page(probed ? "Echo matched" : "Echo missing", "<link rel=stylesheet href=/echo.css>"));
    } else if (path == "/echo.css") {
        // Evaluated on the style sheet's request. The title shows only what came with the
        // document, the colour what came with this later request.
        const bool both = probed && LoopbackServer::RequestHeader("X-Second") == "two";
        LoopbackServer::Respond(connection, "200 OK", "text/css",
                                std::string("html{background:") + (both ? "#00c000" : "#c00000") + "}");
    } else if (path == "/hold") {
        // Nothing is sent, so a capture of this address can end only by the tool's own time limit.
        while (server.Linger(connection, 1000)) {
        }
    } else {
        html("404 Not Found", Page("Missing"));
    }
}

class GrabServers : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quoralt-servers-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // Pictures get a folder of their own, so Shots counts nothing else, while sign-in files,
        // pages and keys lie beside it in the working folder.
        fs::create_directories(dir_ / "shots");
        run_.WorkingFolder = dir_.string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool with -o shots and the arguments; every line it wrote is checked
    // for the secrets.
    ToolResult Grab(Args arguments, const ToolRunOptions& run) {
        // The output folder is relative and is found through the run's working folder, which SetUp
        // sets.
        arguments.insert(arguments.begin(), {"--viewport", "640x480", "--format", "png", "-o", "shots"});
        ToolResult result = RunGrabTool(arguments, run);
        EXPECT_EQ(result.Err.find(Password), std::string::npos) << result.Err;
        EXPECT_EQ(result.Err.find(HeaderSecret), std::string::npos) << result.Err;
        return result;
    }
    ToolResult Grab(const Args& arguments) { return Grab(arguments, run_); }

    std::vector<fs::path> Shots() const {
        // Lists the folder afresh on each call, in no particular order. Callers therefore make
        // sure there is exactly one entry before they use the first.
        return {fs::directory_iterator(dir_ / "shots"), fs::directory_iterator()};
    }

    // The handler refers to the member it is given to. That works because server_ is used only
    // when a request arrives, not while the lambda is being made.
    LoopbackServer server_{
        [this](const std::string& path, int connection) { Serve(server_, path, connection); }};
    fs::path dir_;
    ToolRunOptions run_;
};

// Failures come at once; --max-wait is far away.
constexpr int MaxWait = 60;
// Lies between an immediate failure and the 60 seconds of MaxWait: a run that had waited for the
// limit would take longer than this, while a slow machine still has time to start the engine.
constexpr double WellBeforeMaxWait = 20;

TEST_F(GrabServers, SignInIsAnsweredOnceAndItsAbsenceOrRefusalFailsAtOnce) {
    {
        // The inner block closes the file, and so writes it out, before the tool reads it. The
        // line ends with a newline that must not count as part of the password.
        std::ofstream login(dir_ / "login.txt");
        login << "ann:" << Password << "\n";
    }
    struct Case {
        Args Options;
        std::string Failure;  // empty: captured
    };
    const std::string asked =
        "The server asks for a user name and password (realm \"Staff\"): give --authentication USER:PASSWORD";
    // The password contains a colon itself, so the first two cases also need the user name to end
    // at the first colon only. The file in the second case is named relative to the working
    // folder.
    for (const Case& c : std::vector<Case>{
             {{"--authentication", std::string("ann:") + Password}, ""},
             {{"--authentication=@login.txt"}, ""},
             {{}, asked},
             {{"--authentication", "ann:wrong"},
              "The server refused the user name and password (realm \"Staff\")"},
         }) {
        SCOPED_TRACE(c.Options.empty() ? "no sign-in" : c.Options.back());
        // Pictures of the case before would spoil the exact counts below.
        fs::remove_all(dir_ / "shots");
        fs::create_directories(dir_ / "shots");
        Args arguments = c.Options;
        arguments.insert(arguments.end(), {"--max-wait", std::to_string(MaxWait), server_.Url("/staff")});
        const ToolResult result = Grab(arguments);
        // One address gives exactly one line, whether it was captured or failed.
        ASSERT_EQ(result.ErrLines.size(), 1u) << result.Err;
        if (c.Failure.empty()) {
            EXPECT_EQ(result.ExitCode, 0) << result.Err;
            ASSERT_EQ(Shots().size(), 1u);
            EXPECT_NE(Shots()[0].filename().string().find("Welcome"), std::string::npos) << Shots()[0];
            continue;
        }
        EXPECT_EQ(result.ExitCode, 1);
        const std::string& line = result.ErrLines[0];
        // rfind from position 0 tests that the line begins with the address.
        EXPECT_EQ(line.rfind(server_.Url("/staff") + " failed after ", 0), 0u) << line;
        EXPECT_NE(line.find(": " + c.Failure), std::string::npos) << line;
        EXPECT_LT(result.Seconds, WellBeforeMaxWait) << line;
        EXPECT_TRUE(Shots().empty());
    }
}

TEST_F(GrabServers, HeadersGoWithTheDocumentAndEveryRequestOfThePage) {
    struct Case {
        Args Options;
        std::string Title;
        unsigned char Green;  // of the page's background, from its style sheet
    };
    // The second case sends X-Probe without X-Second: the title still says matched, but the style
    // sheet comes back red, so green is 0. Only with both headers is green 0xc0.
    for (const Case& c : std::vector<Case>{
             {{"--http-header", std::string("X-Probe: ") + HeaderSecret, "--http-header=X-Second:two"},
              "Echo matched",
              0xc0},
             {{"--http-header", std::string("X-Probe: ") + HeaderSecret}, "Echo matched", 0},
             {{}, "Echo missing", 0},
         }) {
        // Two cases share a title, so the number of options tells them apart in a failure.
        SCOPED_TRACE(c.Title + " " + std::to_string(c.Options.size()));
        fs::remove_all(dir_ / "shots");
        fs::create_directories(dir_ / "shots");
        Args arguments = c.Options;
        arguments.push_back(server_.Url("/echo"));
        const ToolResult result = Grab(arguments);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        ASSERT_EQ(Shots().size(), 1u);
        EXPECT_NE(Shots()[0].filename().string().find(c.Title), std::string::npos) << Shots()[0];
        const RasterImage shot = ReadImageFile(Shots()[0].string());
        // The bottom right corner is far from the heading and shows plain background. Pixels are
        // stored blue, green, red, so index 1 is green and 2 is red; a page without its style
        // sheet would fail both checks.
        const unsigned char* corner = shot.Pixel(shot.Width() - 1, shot.Height() - 1);
        EXPECT_EQ(corner[1], c.Green);
        EXPECT_EQ(corner[2], c.Green == 0 ? 0xc0 : 0);
    }
}

// The secrets are on no command line that ps shows: the worker never gets them as
// arguments, and the relay blanks its own copy.
TEST_F(GrabServers, SecretsAreOnNoCommandLine) {
    std::string relayLine;
    std::string workerLine;
    ToolRunOptions run = run_;
    run.OnErrLine = [&](int relay, const std::string&) {
        // The processes are looked at once, while they are still running. If no worker was found
        // the string stays empty and the next line tries again.
        if (!workerLine.empty()) {
            return;
        }
        const auto read = [](const std::string& file) {
            std::ifstream in(file, std::ios::binary);
            // Arguments in /proc are separated by zero bytes, so the file is read whole into a
            // string that can hold them.
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const std::string id = std::to_string(relay);
        relayLine = read("/proc/" + id + "/cmdline");
        // The children file lists process ids separated by spaces; atoi takes the first and gives
        // 0 for an empty list.
        const int worker = std::atoi(read("/proc/" + id + "/task/" + id + "/children").c_str());
        workerLine = worker > 0 ? read("/proc/" + std::to_string(worker) + "/cmdline") : "";
    };
    // The worker is still at the second address when the first one's line comes.
    const ToolResult result = Grab({"--authentication", std::string("ann:") + Password, "--http-header",
                                    std::string("X-Probe: ") + HeaderSecret, "--max-wait", "3",
                                    server_.Url("/staff"), server_.Url("/hold")},
                                   run);
    // The second address runs into the 3-second limit, so the run as a whole reports a failure
    // although the first page was captured.
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    // Finding the worker's option and the address proves that the command lines were really read.
    // Otherwise the searches for the secrets below would pass on empty strings.
    EXPECT_NE(workerLine.find("--relay-worker"), std::string::npos) << workerLine;
    EXPECT_NE(workerLine.find(server_.Url("/hold")), std::string::npos) << workerLine;
    EXPECT_NE(relayLine.find(server_.Url("/hold")), std::string::npos) << relayLine;
    for (const std::string& line : {relayLine, workerLine}) {
        EXPECT_EQ(line.find(Password), std::string::npos) << line;
        EXPECT_EQ(line.find(HeaderSecret), std::string::npos) << line;
    }
    EXPECT_EQ(Shots().size(), 1u);
}

// More than the channel to the worker holds is a wrong command line, said without the value.
TEST_F(GrabServers, OversizedHeadersStopTheRunBeforeItStarts) {
    // 70 KB of filler exceed the limit, and the secret comes last in the value. The exact
    // comparison below shows that the message quotes none of it, and exit code 2 sets this apart
    // from a failed capture, which gives 1.
    const ToolResult result = Grab(
        {"--http-header", "Cookie: " + std::string(70 * 1024, 'c') + HeaderSecret, server_.Url("/echo")});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err,
              "quoralt-grab: --http-header and --authentication together take at most 64 KB (see --help)\n");
    EXPECT_TRUE(Shots().empty());
}

// An HTTPS server with a self-signed certificate for 127.0.0.1: openssl's own test
// server, serving files of its folder.
class SelfSignedServer {
public:
    explicit SelfSignedServer(const fs::path& folder) : port_(testing::ClosedPort()) {
        const std::string make =
            "cd '" + folder.string() +
            "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem "
            "-days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null";
        if (std::system(make.c_str()) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            const std::string accept = "127.0.0.1:" + std::to_string(port_);
            // The key, the certificate and the pages are all found relative to the current folder,
            // which -WWW serves. execlp returns only on failure; _exit then ends the child without
            // running the test program's own clean-up a second time.
            if (::chdir(folder.c_str()) == 0) {
                ::execlp("openssl", "openssl", "s_server", "-quiet", "-key", "key.pem", "-cert", "cert.pem",
                         "-accept", accept.c_str(), "-WWW", nullptr);
            }
            ::_exit(127);
        }
        // Ready when it accepts a connection; a few seconds at most.
        for (int attempt = 0; attempt < 100 && !ready_; ++attempt) {
            // Each attempt takes a new socket. 100 attempts with pauses of 50 ms come to about 5
            // seconds, after which Ready reports false.
            const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port_));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ready_ = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(probe);
            if (!ready_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    }
    ~SelfSignedServer() {
        // A pid of -1 must not reach kill, which would take it to mean every process it may
        // signal. waitpid afterwards collects the ended child.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would stop the same process twice.
    SelfSignedServer(const SelfSignedServer&) = delete;
    SelfSignedServer& operator=(const SelfSignedServer&) = delete;

    bool Ready() const { return ready_; }
    std::string Url(const std::string& file) const {
        return "https://127.0.0.1:" + std::to_string(port_) + "/" + file;
    }

private:
    int port_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

TEST_F(GrabServers, AnUntrustedCertificateFailsAtOnceUnlessInsecure) {
    {
        std::ofstream page(dir_ / "blue.html");
        page << "<!DOCTYPE html><html><head><title>Blue</title></head>"
                "<body style=\"background:#0000c0\">Secure</body></html>";
    }
    // Serves the fixture's folder, so blue.html must already be there. The destructor stops the
    // server before TearDown removes the folder.
    const SelfSignedServer https(dir_);
    ASSERT_TRUE(https.Ready());
    const std::string address = https.Url("blue.html");

    const ToolResult refused = Grab({"--max-wait", std::to_string(MaxWait), address});
    EXPECT_EQ(refused.ExitCode, 1);
    ASSERT_EQ(refused.ErrLines.size(), 1u) << refused.Err;
    EXPECT_EQ(refused.ErrLines[0].rfind(address + " failed after ", 0), 0u) << refused.Err;
    EXPECT_NE(refused.ErrLines[0].find("The server's certificate is not trusted (unknown issuer); --insecure "
                                       "accepts it"),
              std::string::npos)
        << refused.Err;
    EXPECT_LT(refused.Seconds, WellBeforeMaxWait);
    // Nothing was captured so far, so the single picture found later belongs to the run with
    // --insecure.
    EXPECT_TRUE(Shots().empty());

    const ToolResult accepted = Grab({"--insecure", address});
    ASSERT_EQ(accepted.ExitCode, 0) << accepted.Err;
    ASSERT_EQ(accepted.ErrLines.size(), 1u) << accepted.Err;
    // Accepting the certificate is not silent: the line for the captured page still says what was
    // wrong with it.
    EXPECT_NE(accepted.ErrLines[0].find("(certificate not trusted (unknown issuer), accepted by --insecure)"),
              std::string::npos)
        << accepted.Err;
    ASSERT_EQ(Shots().size(), 1u);
    const RasterImage shot = ReadImageFile(Shots()[0].string());
    const unsigned char* corner = shot.Pixel(shot.Width() - 1, shot.Height() - 1);
    // Blue comes first in a pixel, so the background #0000c0 reads as 0xc0, 0, 0. An error page in
    // place of the served one would not have this colour.
    EXPECT_EQ(corner[0], 0xc0);
    EXPECT_EQ(corner[1], 0);
    EXPECT_EQ(corner[2], 0);
}

}  // namespace
}  // namespace quoralt
