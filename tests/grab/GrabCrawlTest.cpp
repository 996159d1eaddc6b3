// quoralt-grab --crawl against a generated documentation site on 127.0.0.1: each page of
// the site once, in reading order, nothing beyond the scope, robots.txt or the bounds,
// the links between the pages as jumps inside the PDF and every page in its outline,
// read back with poppler and qpdf.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/grab/ToolRun.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFolder.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using grabtest::Quoted;
using grabtest::RunGrabTool;
using grabtest::Shell;
using grabtest::ToolResult;
using testing::LoopbackServer;

// Title and body are put in unescaped. The title matters beyond the browser tab, as the crawl
// tests expect it as the page's entry in the PDF outline.
std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title><style>body{font:16px sans-serif;margin:20px}</style></head><body>" + body +
           "</body></html>";
}

// Pushes what follows down the page, so that a jump to a heading there can be told from a jump to
// the top.
std::string Filler(int paragraphs) {
    std::string text;
    for (int i = 0; i < paragraphs; ++i) {
        text += "<p>Filler paragraph to make the page long.</p>";
    }
    return text;
}

// Another host: a page the crawl must not take.
class ForeignSite {
public:
    std::string Url(const std::string& path) const { return server_.Url(path); }

private:
    LoopbackServer server_{[](const std::string&, int connection) {
                               LoopbackServer::Respond(connection, "200 OK", "text/html",
                                                       Page("Foreign", "<p>Markerforeign</p>"));
                           },
                           "127.0.0.2"};
};

// The documentation of a made-up program under /guide/: an index, chapters with
// sections, and around it what a crawl must leave alone.
class GuideSite {
public:
    // Takes the full address on the other host, which the index page links to as "Elsewhere".
    explicit GuideSite(std::string foreign) : foreign_(std::move(foreign)) {}
    std::string Url(const std::string& path) const { return server_.Url(path); }
    // Looks up the path as the server got it, query included. A path that was not asked for gives
    // 0, as the map adds a zero entry for it; that is also why the method cannot be const.
    int Requests(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_[path];
    }

    // The pages the crawl is to take, in reading order, each with its one marker word.
    static std::vector<std::pair<std::string, std::string>> Expected() {
        // The order is that of the PDF and differs from the order of discovery: the intro, a link
        // below chapter one, stands before the appendix, which the sitemap names. Positions in
        // this list are the PDF page numbers the link checks use, so chapter two is page 3.
        return {{"/guide/", "Markerindex"},
                {"/guide/chapter1.html", "Markerchapterone"},
                {"/guide/chapter2.html", "Markerchaptertwo"},
                {"/guide/section1/intro.html", "Markerintro"},
                {"/guide/appendix.html", "Markerappendix"}};
    }

private:
    void Serve(const std::string& path, int connection) {
        {
            // The lock covers just the count and is released before the answer is sent, so that a
            // slow connection does not hold up others or a test calling Requests.
            std::lock_guard<std::mutex> lock(mutex_);
            ++requests_[path];
        }
        const auto html = [&](const std::string& title, const std::string& body) {
            LoopbackServer::Respond(connection, "200 OK", "text/html; charset=utf-8", Page(title, body));
        };
        // Two addresses give the same index page. The crawl has to see them as one, or Markerindex
        // would turn up twice in the PDF.
        if (path == "/guide/" || path == "/guide/index.html") {
            // Chapter two is linked in three ways, with a fragment, with tracking parameters and
            // through a redirect, and must still be captured once. The other links cover schemes
            // that are no pages, a path barred by robots.txt, one above /guide/, a missing page, a
            // PDF file, a download and another host.
            html("Guide",
                 "<h1>Guide</h1><p>Markerindex</p><ul>"
                 "<li><a href=\"chapter1.html\">Chapter one</a>"
                 "<li><a href=\"chapter2.html#setup\">Setting up</a>"
                 "<li><a href=\"chapter2.html?utm_source=newsletter&amp;fbclid=abc\">Chapter two again</a>"
                 "<li><a href=\"index.html\">This index</a>"
                 "<li><a href=\"old-chapter\">An old address</a>"
                 "<li><a href=\"mailto:help@example.org\">Write to us</a>"
                 "<li><a href=\"javascript:void(0)\">Script</a>"
                 "<li><a href=\"private/notes.html\">Notes</a>"
                 "<li><a href=\"../outside.html\">Outside</a>"
                 "<li><a href=\"missing.html\">Missing</a>"
                 "<li><a href=\"manual.pdf\">The manual as PDF</a>"
                 "<li><a href=\"getfile?id=1\">A download</a>"
                 "<li><a href=\"" +
                     foreign_ + "\">Elsewhere</a></ul>");
        } else if (path == "/guide/chapter1.html") {
            // The fillers place Section 1.2 well below the top, which the test of the jump from
            // chapter two depends on. The "#s11" link stays on its own page and still counts as an
            // internal one.
            html("Chapter one", "<h1>Chapter one</h1><p>Markerchapterone</p><h2 id=\"s11\">Section 1.1</h2>" +
                                    Filler(30) + "<h2 id=\"s12\">Section 1.2</h2>" +
                                    "<p><a href=\"section1/intro.html\">Intro</a> <a href=\"#s11\">Up</a> "
                                    "<a href=\"chapter2.html\">Next</a> <a href=\"./\">Home</a></p>" +
                                    Filler(30));
        } else if (path.starts_with("/guide/chapter2.html")) {
            // Matched by its beginning, so a request with a query would get the page as well; the
            // request count under the full path then gives it away.
            html("Chapter two",
                 "<h1>Chapter two</h1><p>Markerchaptertwo</p>" + Filler(60) +
                     "<h2 id=\"setup\">Setting up</h2><p><a href=\"chapter1.html#s12\">See 1.2</a> "
                     "<a href=\"index.html\">Home</a></p>" +
                     Filler(20));
        } else if (path == "/guide/section1/intro.html") {
            // The one page two links away from the index, by way of chapter one. It shows the
            // depth in the report and is what --max-depth 1 leaves out.
            html("Intro",
                 "<h1>Intro</h1><p>Markerintro</p><a href=\"../chapter1.html\">Up</a> "
                 "<a href=\"../old-chapter\">Old</a>");
        } else if (path == "/guide/appendix.html") {
            // No page of the guide links here; the sitemap is the one way to find it.
            html("Appendix", "<h1>Appendix</h1><p>Markerappendix</p><a href=\"./\">Home</a>");
        } else if (path == "/guide/old-chapter") {
            // Leads to chapter two, which the index has linked already, so the crawl can tell that
            // it is a repeat only after following the redirect.
            LoopbackServer::Respond(connection, "302 Found", "text/html", "",
                                    "Location: " + Url("/guide/chapter2.html") + "\r\n");
        } else if (path == "/guide/private/notes.html") {
            // Served properly although robots.txt bars it, so that its marker word would show up
            // if the crawl ignored the rule.
            html("Notes", "<p>Markerprivate</p>");
        } else if (path == "/outside.html") {
            html("Outside", "<p>Markeroutside</p>");
        } else if (path == "/guide/getfile?id=1") {
            // Nothing in the address says that this is a file, unlike manual.pdf, so the crawl has
            // to learn it from the content type of the answer.
            LoopbackServer::Respond(connection, "200 OK", "application/zip", std::string("PK\x03\x04", 4));
        } else if (path == "/robots.txt") {
            LoopbackServer::Respond(connection, "200 OK", "text/plain",
                                    "User-agent: *\nDisallow: /guide/private/\n");
        } else if (path == "/sitemap.xml") {
            // Names one page inside the scope and one outside it, so the scope is tried on sitemap
            // entries as well as on links.
            LoopbackServer::Respond(connection, "200 OK", "application/xml",
                                    "<?xml version=\"1.0\"?><urlset xmlns=\"http://www.sitemaps.org/schemas/"
                                    "sitemap/0.9\"><url><loc>" +
                                        Url("/guide/appendix.html") + "</loc></url><url><loc>" +
                                        Url("/outside.html") + "</loc></url></urlset>");
        } else {
            // Answers missing.html, among others. The marker word would betray an error page that
            // was captured as if it were content.
            LoopbackServer::Respond(connection, "404 Not Found", "text/html",
                                    Page("Not found", "Markermissing"));
        }
    }

    std::string foreign_;
    std::mutex mutex_;
    std::map<std::string, int> requests_;
    // Declared last, so that it is built after the mutex and the map that Serve uses and is
    // destroyed before them.
    LoopbackServer server_{[this](const std::string& path, int connection) { Serve(path, connection); }};
};

// Goes on one character after each find, so overlapping finds would count too. None of the marker
// words holds another, so each count is for that word alone.
int Count(const std::string& text, const std::string& word) {
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++count;
    }
    return count;
}

// The PDF's pages' link annotations and outline as qpdf reads them, through Python's JSON:
// "link PAGE internal|uri TARGET" lines (PAGE from 1; TARGET the page jumped to and the
// height, or the address), and "outline DEPTH TITLE" lines in the outline's order.
std::vector<std::string> LinksAndOutline(const fs::path& pdf) {
    // Works on qpdf's JSON, where objects are looked up by "obj:" and their reference. Strings
    // there carry a "u:" prefix, which [2:] takes off the address. Item 3 of an internal target is
    // the height, measured from the bottom of the page. The outline is walked with a stack, with
    // children pushed in reverse so that they come off in reading order.
    const auto [ok, text] = Shell("qpdf --json " + Quoted(pdf.string()) +
                                  " | python3 -c '\n"
                                  "import json, sys\n"
                                  "d = json.load(sys.stdin)\n"
                                  "objs = d[\"qpdf\"][1]\n"
                                  "pages = [p[\"object\"] for p in d[\"pages\"]]\n"
                                  "def val(ref): return objs[\"obj:\" + ref][\"value\"]\n"
                                  "for i, ref in enumerate(pages):\n"
                                  "    for a in val(ref).get(\"/Annots\", []):\n"
                                  "        v = val(a)\n"
                                  "        if \"/Dest\" in v:\n"
                                  "            print(\"link\", i + 1, \"internal\", "
                                  "pages.index(v[\"/Dest\"][0]) + 1, v[\"/Dest\"][3])\n"
                                  "        else:\n"
                                  "            print(\"link\", i + 1, \"uri\", v[\"/A\"][\"/URI\"][2:])\n"
                                  "for o in d[\"outlines\"]:\n"
                                  "    stack = [(o, 0)]\n"
                                  "    while stack:\n"
                                  "        item, depth = stack.pop()\n"
                                  "        print(\"outline\", depth, item[\"title\"])\n"
                                  "        stack.extend((k, depth + 1) for k in reversed(item[\"kids\"]))\n"
                                  "'");
    // Not fatal: the lines are returned even so, and the caller's own checks then show what is
    // lacking.
    EXPECT_TRUE(ok) << text;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class GrabCrawl : public ::testing::Test {
protected:
    testing::TempFolder folder_;
    ForeignSite foreign_;
    // Needs foreign_ to exist already, as its address is asked for here; the order of these
    // members must stay.
    GuideSite site_{foreign_.Url("/foreign.html")};
};

TEST_F(GrabCrawl, ASiteBecomesOneDocumentWhoseLinksJumpInsideIt) {
    const fs::path pdf = fs::path(folder_.Path()) / "guide.pdf";
    const fs::path report = fs::path(folder_.Path()) / "report.jsonl";
    // The start is index.html, while the expected list has /guide/, so the two must be taken as
    // one page. With two jobs pages may finish in another order than they are read, and the PDF
    // must still be in reading order.
    const ToolResult run = RunGrabTool({"--crawl", site_.Url("/guide/index.html"), "-o", pdf.string(),
                                        "--jobs", "2", "--report", report.string()});
    // One page of the site is missing: the run says so in its status.
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_NE(run.Err.find("missing.html failed"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("HTTP 404"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("robots.txt bars some pages"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("getfile?id=1 skipped: The address is not a page"), std::string::npos) << run.Err;

    // Each page of the guide once, in the order a reader meets them; nothing else.
    const auto [read, text] = Shell("pdftotext " + Quoted(pdf.string()) + " -");
    ASSERT_TRUE(read) << text;
    std::size_t last = 0;
    for (const auto& [path, marker] : GuideSite::Expected()) {
        EXPECT_EQ(Count(text, marker), 1) << marker;
        const std::size_t at = text.find(marker);
        // A marker that is missing gives npos, the largest value there is, so the markers after it
        // would be reported as out of order too. The first message is the one to look at.
        EXPECT_GE(at, last) << marker << " out of order";
        last = at;
    }
    for (const char* absent : {"Markerprivate", "Markeroutside", "Markerforeign", "Markermissing"}) {
        EXPECT_EQ(Count(text, absent), 0) << absent;
    }
    // Five pages captured give five sheets: even chapter two with its 80 filler paragraphs stays
    // on one long sheet, so PDF page numbers and captured pages match.
    const auto [info, sheets] = Shell("pdfinfo " + Quoted(pdf.string()) + " | grep '^Pages:'");
    EXPECT_NE(sheets.find(" 5"), std::string::npos) << sheets;
    // Robots, scope and file names kept the browser away; the download was asked for once.
    EXPECT_EQ(site_.Requests("/guide/private/notes.html"), 0);
    EXPECT_EQ(site_.Requests("/outside.html"), 0);
    EXPECT_EQ(site_.Requests("/guide/manual.pdf"), 0);
    // The count goes by the full path with its query, so 0 means that the tracking parameters were
    // gone before the page was asked for.
    EXPECT_EQ(site_.Requests("/guide/chapter2.html?utm_source=newsletter&fbclid=abc"), 0);

    // Links between the captured pages jump inside the document: the guide has 12 of
    // them (the same-page one counted); web links stay for the rest.
    int internal = 0, betweenPages = 0;
    bool toSetup = false, toSection = false;
    std::vector<std::string> outline;
    for (const std::string& line : LinksAndOutline(pdf)) {
        std::istringstream fields(line);
        std::string kind, page, how, target, height;
        fields >> kind;
        if (kind == "outline") {
            // Drops the eight characters of "outline " and keeps depth and title, such as "2
            // Section 1.1".
            outline.push_back(line.substr(8));
            continue;
        }
        // A web link has no height, which leaves that field empty; it is converted to a number for
        // internal links alone.
        fields >> page >> how >> target >> height;
        if (how == "internal") {
            ++internal;
            ++betweenPages;
            // "Setting up" lies far down chapter two (page 3), 1.2 down chapter one (page 2).
            toSetup = toSetup || (page == "1" && target == "3" && std::stod(height) < 2000);
            toSection = toSection || (page == "3" && target == "2" && std::stod(height) < 1200);
        } else {
            const auto pages = GuideSite::Expected();
            // The fragment is cut off first, so a web link to a heading on a captured page is
            // caught as well.
            const std::string address = target.substr(0, target.find('#'));
            const bool captured = address == site_.Url("/guide/index.html") ||
                                  std::any_of(pages.begin(), pages.end(), [&](const auto& known) {
                                      return address == site_.Url(known.first);
                                  });
            // A web link to a captured page counts as a link between pages but not as an internal
            // one, so the two numbers drift apart when a link was not turned into a jump.
            betweenPages += captured ? 1 : 0;
            EXPECT_FALSE(captured) << "a web link to a captured page: " << target;
        }
    }
    // Without the two links through old-chapter there are four on the index, four in chapter one,
    // two in chapter two and one each in the intro and the appendix: 12.
    EXPECT_GE(betweenPages, 12);
    // At least nine in ten must be internal: of 12 links, 11 would do (110 against 108) and 10
    // would not (100 against 108).
    EXPECT_GE(internal * 10, betweenPages * 9);
    EXPECT_TRUE(toSetup);
    EXPECT_TRUE(toSection);

    // The outline: each page by its title, its headings under it.
    const std::vector<std::string> expected{
        "0 Guide",       "1 Guide",       "0 Chapter one", "1 Chapter one", "2 Section 1.1",
        "2 Section 1.2", "0 Chapter two", "1 Chapter two", "2 Setting up",  "0 Intro",
        "1 Intro",       "0 Appendix",    "1 Appendix"};
    EXPECT_EQ(outline, expected);

    // The report tells each page's depth and where it was found.
    std::ifstream in(report);
    // The report is searched as plain text, so these checks depend on the order of the fields as
    // well: found_on must follow depth directly.
    const std::string records((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(
        records.find("\"address\":\"" + site_.Url("/guide/section1/intro.html") + "\",\"final_address\""),
        std::string::npos);
    // The intro: the index links to chapter one, and chapter one links to it, which makes two
    // steps.
    EXPECT_NE(records.find("\"depth\":2,\"found_on\":\"" + site_.Url("/guide/chapter1.html") + "\""),
              std::string::npos)
        << records;
    // The appendix: found in the sitemap, it counts as one step from the start although no page
    // links to it.
    EXPECT_NE(records.find("\"depth\":1,\"found_on\":\"" + site_.Url("/sitemap.xml") + "\""),
              std::string::npos)
        << records;
    EXPECT_TRUE(Shell("qpdf --check " + Quoted(pdf.string())).first);
}

TEST_F(GrabCrawl, WithOutputDirEachPageIsAFileNamedByItsNumber) {
    const fs::path shots = fs::path(folder_.Path()) / "shots";
    const fs::path report = fs::path(folder_.Path()) / "report.jsonl";
    const ToolResult run =
        RunGrabTool({"--crawl", site_.Url("/guide/"), "--output-dir", shots.string(), "--name", "[n]",
                     "--format", "png", "--max-depth", "1", "--report", report.string()});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;  // the missing page
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(shots)) {
        files.insert(entry.path().filename().string());
    }
    // The index, the two chapters; the old address was chapter two again, and section
    // one's intro is two links away.
    EXPECT_EQ(files, (std::set<std::string>{"1.png", "2.png", "3.png", "7.png"})) << run.Err;
    EXPECT_NE(run.Err.find("--max-depth 1"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("old-chapter skipped: Left out: the same page as 3"), std::string::npos)
        << run.Err;
    std::ifstream in(report);
    const std::string records((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(records.find("\"file\":\"" + (shots / "2.png").string() + "\""), std::string::npos) << records;
    // The start page: depth 0, and not found on another page.
    EXPECT_NE(records.find("\"depth\":0,\"found_on\":null"), std::string::npos) << records;
}

// Ctrl+C ends a crawl with a sound document of the pages done; a crawl into a folder
// is taken up again with --skip-existing, from the pages an earlier run wrote.
TEST_F(GrabCrawl, AStoppedCrawlLeavesASoundDocumentAndIsTakenUpAgain) {
    const fs::path pdf = fs::path(folder_.Path()) / "stopped.pdf";
    grabtest::ToolRunOptions stopping;
    // Needed for the signal below: in a process group of its own the tool can be interrupted
    // without hitting the test program.
    stopping.OwnProcessGroup = true;
    stopping.OnErrLine = [](int pid, const std::string& line) {
        if (line.find("chapter1.html ->") != std::string::npos) {
            ::kill(-pid, SIGINT);
        }
    };
    const ToolResult stopped = RunGrabTool({"--crawl", site_.Url("/guide/"), "-o", pdf.string()}, stopping);
    EXPECT_EQ(stopped.ExitCode, 1) << stopped.Err;
    EXPECT_NE(stopped.Err.find("stopped; the remaining addresses were not captured"), std::string::npos)
        << stopped.Err;
    EXPECT_TRUE(Shell("qpdf --check " + Quoted(pdf.string())).first);
    const auto [read, text] = Shell("pdftotext " + Quoted(pdf.string()) + " -");
    // Just the two pages known to be finished are checked; how much further the crawl got before
    // the signal took effect is left open.
    EXPECT_EQ(Count(text, "Markerindex"), 1) << text;
    EXPECT_EQ(Count(text, "Markerchapterone"), 1) << text;

    // A run that ended after two pages, then the same command without the bound.
    const fs::path shots = fs::path(folder_.Path()) / "shots";
    const std::vector<std::string> command{
        "--crawl", site_.Url("/guide/"), "--output-dir", shots.string(),   "--name",
        "[n]",     "--format",           "png",          "--skip-existing"};
    std::vector<std::string> first = command;
    // The bound of two pages ends the run before it gets to missing.html, which is why the exit
    // code is 0 here and not 1.
    first.insert(first.end(), {"--max-pages", "2"});
    EXPECT_EQ(RunGrabTool(first).ExitCode, 0);
    // Remembered to show later that the second run left the file as it was and did not write it
    // again.
    const auto written = fs::last_write_time(shots / "1.png");
    const ToolResult again = RunGrabTool(command);
    EXPECT_NE(again.Err.find("/guide/ skipped: " + (shots / "1.png").string() + " is there already"),
              std::string::npos)
        << again.Err;
    EXPECT_NE(again.Err.find("chapter1.html skipped: " + (shots / "2.png").string() + " is there already"),
              std::string::npos)
        << again.Err;
    EXPECT_EQ(fs::last_write_time(shots / "1.png"), written);
    // Their links were followed all the same.
    for (const char* file : {"3.png", "7.png", "8.png"}) {
        EXPECT_TRUE(fs::exists(shots / file)) << file << "\n" << again.Err;
    }
}

// A site that asks for a pause between pages gets it, whatever --jobs says.
class PoliteSite {
public:
    std::string Url(const std::string& path) const { return server_.Url(path); }
    // Hands out a copy made under the lock, so the caller can go through it while the server goes
    // on running.
    std::vector<std::chrono::steady_clock::time_point> PageRequests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void Serve(const std::string& path, int connection) {
        // Answered before the time is noted, as are the paths outside /d/, so robots.txt and
        // sitemap requests do not show up between the page times.
        if (path == "/robots.txt") {
            LoopbackServer::Respond(connection, "200 OK", "text/plain", "User-agent: *\nCrawl-delay: 1\n");
            return;
        }
        if (!path.starts_with("/d/")) {
            LoopbackServer::Respond(connection, "404 Not Found", "text/html", "");
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The time is taken under the lock, so the list is in ascending order even if requests
            // come in together. The steady clock is not moved by changes to the system time.
            requests_.push_back(std::chrono::steady_clock::now());
        }
        LoopbackServer::Respond(
            connection, "200 OK", "text/html",
            Page(path, "<a href=\"/d/a\">a</a> <a href=\"/d/b\">b</a> <a href=\"/d/c\">c</a>"));
    }

    std::mutex mutex_;
    std::vector<std::chrono::steady_clock::time_point> requests_;
    // Last again, for the same reason as in GuideSite: Serve uses the mutex and the list.
    LoopbackServer server_{[this](const std::string& path, int connection) { Serve(path, connection); }};
};

TEST_F(GrabCrawl, TheSitesCrawlDelayIsKept) {
    PoliteSite site;
    // Three jobs for three pages found at once: without the delay they would be asked for nearly
    // together.
    const ToolResult run = RunGrabTool({"--crawl", site.Url("/d/"), "--jobs", "3", "--format", "png",
                                        "--output-dir", (fs::path(folder_.Path()) / "polite").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Err.find("asks for 1 s between pages (Crawl-delay)"), std::string::npos) << run.Err;
    const auto requests = site.PageRequests();
    // The start page and a, b and c. Fatal, because the gaps below mean little with another number
    // of requests.
    ASSERT_EQ(requests.size(), 4u) << run.Err;
    for (std::size_t i = 1; i < requests.size(); ++i) {
        // Measured where the requests arrive, so a gap may come out slightly under the second that
        // was kept; 0.95 allows for that.
        EXPECT_GE(std::chrono::duration<double>(requests[i] - requests[i - 1]).count(), 0.95) << i << run.Err;
    }
}

// What a site may throw at a crawl: each said in one line, nothing waits for ever.
class AwkwardSite {
public:
    std::string Url(const std::string& path) const { return server_.Url(path); }

private:
    // Static, since it keeps no state: it can be given to the server as it is, with no lock.
    static void Serve(const std::string& path, int connection) {
        if (path == "/robots.txt") {
            // A picture where the rules should be.
            LoopbackServer::Respond(connection, "200 OK", "image/png",
                                    std::string("\x89PNG\r\n\x1a\n\0\0", 10));
        } else if (path == "/sitemap.xml") {
            // Breaks off in the middle of an address, so it is not well-formed XML.
            LoopbackServer::Respond(connection, "200 OK", "application/xml", "<urlset><url><loc>broken");
        } else if (path == "/many/") {
            // Ten thousand pages, each linking to the next thousand.
            std::string links;
            // Far more links than the test's bound of four pages, so the crawl has to stop by its
            // bound and not by running out of addresses.
            for (int i = 0; i < 10000; ++i) {
                links += "<a href=\"p" + std::to_string(i) + ".html\">" + std::to_string(i) + "</a> ";
            }
            LoopbackServer::Respond(connection, "200 OK", "text/html", Page("Many", links));
        } else if (path.starts_with("/many/p")) {
            LoopbackServer::Respond(connection, "200 OK", "text/html", Page(path, "<p>One of many</p>"));
        } else {
            LoopbackServer::Respond(connection, "404 Not Found", "text/html", Page("Not found", ""));
        }
    }

    LoopbackServer server_{Serve};
};

TEST_F(GrabCrawl, BadInputIsSaidAndBounded) {
    AwkwardSite site;
    const fs::path pdf = fs::path(folder_.Path()) / "many.pdf";
    const ToolResult many =
        RunGrabTool({"--crawl", site.Url("/many/"), "--max-pages", "4", "-o", pdf.string()});
    // Neither the bad robots.txt, nor the broken sitemap, nor reaching the bound counts as a
    // failure; each is just told in a line.
    EXPECT_EQ(many.ExitCode, 0) << many.Err;
    EXPECT_NE(many.Err.find("robots.txt of 127.0.0.1:"), std::string::npos) << many.Err;
    EXPECT_NE(many.Err.find("is not text (image/png); it is taken as allowing everything"), std::string::npos)
        << many.Err;
    EXPECT_NE(many.Err.find("sitemap.xml is left out: not a sitemap"), std::string::npos) << many.Err;
    EXPECT_NE(many.Err.find("the crawl reached --max-pages 4"), std::string::npos) << many.Err;
    const auto [info, pages] = Shell("pdfinfo " + Quoted(pdf.string()) + " | grep '^Pages:'");
    // The start page counts towards the bound: it and three of the linked pages make the four.
    EXPECT_NE(pages.find(" 4"), std::string::npos) << pages;

    // A start address that fails ends the crawl with its reason and no document.
    const fs::path none = fs::path(folder_.Path()) / "none.pdf";
    const ToolResult closed =
        RunGrabTool({"--crawl", "http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/docs/", "-o",
                     none.string()});
    EXPECT_EQ(closed.ExitCode, 1) << closed.Err;
    EXPECT_NE(closed.Err.find("/docs/ failed after"), std::string::npos) << closed.Err;
    EXPECT_NE(closed.Err.find("no page was captured, so no PDF file was written"), std::string::npos)
        << closed.Err;
    // No empty or half-made PDF may be left behind.
    EXPECT_FALSE(fs::exists(none));

    // Not an address a crawl can follow: said before anything loads.
    const ToolResult mail = RunGrabTool({"--crawl", "mailto:someone@example.org"});
    EXPECT_EQ(mail.ExitCode, 2);
    EXPECT_NE(mail.Err.find("--crawl wants an http:, https: or file: address"), std::string::npos)
        << mail.Err;
}

}  // namespace
}  // namespace quoralt
