#pragma once

#include <optional>
#include <string>
#include <vector>

#include "capture/PagePreparationOptions.h"
#include "cli/common/CommandLine.h"
#include "cli/grab/ServerAccess.h"
#include "cli/grab/ViewportSize.h"
#include "output/ImageCanvas.h"
#include "output/OutputSettings.h"

namespace quoralt {

// The command line of quoralt-grab. Defaults are the main program's defaults.
struct GrabOptions {
    bool Help = false;
    bool Version = false;
    // The sizes of the browser's client area, in the order given: each address is
    // captured at each.
    std::vector<ViewportSize> Viewports = std::vector<ViewportSize>(1);
    // Unset: from the extension of Output, otherwise JPG.
    std::optional<OutputFormat> Format;
    int Quality = 75;
    // The largest picture taken, CSS pixels; a larger page is cut to its top left part.
    int MaxWidth = 32767;
    int MaxHeight = 250000;
    // WebP: exact pixels instead of Quality.
    bool Lossless = false;
    // Entry of the paper list: 0 capture size, 1 A3, 2 A4, 3 A5, 4 A6.
    int PaperSizeIndex = 0;
    // Long pages on A3 to A6: continue on further sheets instead of fitting one.
    bool ContinueLongPages = false;
    // PDF pages carry the page's words, links and headings.
    bool PdfText = true;
    std::string Header;
    std::string FontName = "Verdana";
    int FontSize = 12;
    // The automatic selection; unset means the whole page.
    std::optional<PixelRect> Selection;
    // Seconds after a completed transfer before the page is captured as it stands; 0 waits for completion.
    int TimeoutSeconds = 0;
    // Hard limit per address from the start of its navigation.
    int MaxWaitSeconds = 120;
    // Beyond MaxWaitSeconds, what loading, capture and saving together may take before
    // the address fails. Not on the command line.
    int GraceSeconds = 15;
    // Whether lazy content is loaded before the capture, and for how long at most
    // (counted inside MaxWaitSeconds).
    bool Preload = true;
    int PreloadWaitSeconds = 10;
    // Device pixels per CSS pixel (1 or 2): 2 gives twice the pixels and sharp text.
    int Scale = 1;
    std::string Output;
    std::vector<std::string> Addresses;
    std::string ListFile;
    // Lines of a list may name files of this machine (file: or an absolute path).
    bool AllowFileUrls = false;
    // Pages run in the engine's sandbox where it can run; false (--no-sandbox): never.
    bool Sandbox = true;
    // A Netscape cookies.txt loaded before the first address; empty: none.
    std::string CookiesFile;
    // Empty: WebKit's own user agent.
    std::string UserAgent;
    // --authentication and --http-header. They stay off the worker's command line:
    // SecretArguments are their places in the arguments, to be left out there.
    ServerSecrets Secrets;
    std::vector<std::size_t> SecretArguments;
    // TLS certificate errors are accepted (--insecure).
    bool Insecure = false;
    // What is done to each page before its capture: cookie pop-ups, ads, and what is
    // hidden, removed, styled, clicked and run (--style and --script values ending in
    // .css or .js are read from that file here).
    PagePreparation Preparation;
    // Only the border box of the first element this CSS selector matches is captured,
    // grown by Inset CSS pixels on each side; empty: the whole page.
    std::string Element;
    int Inset = 0;
    // A main document answered with HTTP 4xx or 5xx fails its address.
    bool FailOnHttpError = false;
    // What relative links of the page read from standard input ("-") resolve against;
    // empty: the current folder.
    std::string Base;
    // No white under the page: a PNG keeps the alpha where the page paints no background.
    bool NoDefaultBackground = false;

    // Runs of many addresses.
    // Worker processes capturing at once, each one address at a time.
    int Jobs = 1;
    // Further attempts of an address after a network error, a time-out, a page process
    // that ended or a capture of one colour.
    int Retries = 0;
    // One JSON line per address goes there as it ends; "-": standard output; empty: none.
    std::string ReportFile;
    // Only the addresses whose place, counted from 0, modulo ShardCount is ShardIndex.
    int ShardIndex = 0;
    int ShardCount = 1;
    // Names of the files of a run, one file per page.
    // --output-dir: the folder, made when missing; empty: -o's folder or the current one.
    std::string OutputDir;
    // --name: a FileNameTemplate; empty: automatic names.
    std::string NameTemplate;
    // --skip-existing: an address whose named file is there already is not loaded.
    bool SkipExisting = false;
    // --timings: each address's line and report record tell its phases and their times.
    bool Timings = false;

    // A crawl (--crawl URL): the start page and the pages reached from it by links,
    // in place of addresses; empty: no crawl.
    std::string CrawlStart;
    // --crawl-scope host: the whole host, not only the start's folder and below.
    bool CrawlWholeHost = false;
    int MaxPages = 500;
    int MaxDepth = -1;  // -1: unbounded
    bool IgnoreRobots = false;
    // Comparing with an earlier run.
    // --compare-with: that run's folder, whose files are named as this run's; empty: none.
    std::string CompareWith;
    // --change-threshold: 0 to 1, how far a colour may move before a pixel counts as changed.
    double ChangeThreshold = 0.1;
    // --ignore-elements: what these selectors match counts as unchanged, in both pictures.
    std::vector<std::string> IgnoreElements;

    // --gallery: one HTML page showing the run, written as the run ends; empty: none.
    std::string Gallery;
};

// Reads the command line (without the program name) and the files --style and --script
// name. Throws Error with a one-line reason for anything it cannot accept. Whether a
// selector parses is for the browser to tell (FirstBadSelector).
GrabOptions ParseGrabArguments(const std::vector<std::string>& arguments);

const char* GrabUsage();

}  // namespace quoralt
