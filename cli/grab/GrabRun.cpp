#include "cli/grab/GrabRun.h"

#include <libsoup/soup.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <new>

#include "base/Error.h"
#include "base/WaitBound.h"
#include "capture/AddressLoader.h"
#include "capture/BrowserIdentity.h"
#include "capture/ElementPicker.h"
#include "capture/HiddenBrowser.h"
#include "capture/MainLoopWait.h"
#include "capture/PageChanges.h"
#include "capture/PageLinks.h"
#include "capture/PagePreload.h"
#include "capture/PagePreparation.h"
#include "capture/Sandbox.h"
#include "capture/WholePageCapture.h"
#include "cli/grab/AddressReport.h"
#include "cli/grab/ChangeWatch.h"
#include "cli/grab/CookieFile.h"
#include "cli/grab/ElementCapture.h"
#include "cli/grab/GalleryThumbnail.h"
#include "cli/grab/GrabOutput.h"
#include "cli/grab/GrabSetup.h"
#include "cli/grab/InterruptRelay.h"
#include "cli/grab/ListAddressRule.h"
#include "cli/grab/LocalInput.h"
#include "cli/grab/OutputPlan.h"
#include "cli/grab/PhaseTimes.h"
#include "cli/grab/RunChannel.h"
#include "cli/grab/RunReport.h"
#include "output/AddressList.h"
#include "output/PageTextPlacement.h"

namespace quoralt {
namespace {

using Steady = std::chrono::steady_clock;

double SecondsSince(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

void Print(const std::string& line) { std::cerr << line << '\n' << std::flush; }

// What is left of the address's --max-wait; negative once it has passed.
std::chrono::milliseconds MaxWaitLeft(const GrabOptions& options, Steady::time_point started) {
    return std::chrono::seconds(options.MaxWaitSeconds) -
           std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - started);
}

// The clicks and the script of a page taken as it stood at --max-wait still get this
// long, out of the grace beyond it.
constexpr std::chrono::milliseconds LeastActionTime{3000};
// After its load a page is asked whether its script still answers, until --max-wait
// ends and at least this long: one whose script never yields would let each later
// step wait out its own bound (measured: a busy loop with --max-wait 30 ended after
// 38 s, the capture's first script call waiting 10 s and the check at the end 2 s).
// A page still in one task half a second past its --max-wait counts as stuck.
constexpr std::chrono::milliseconds LeastAnswerTime{500};
// What a page's capture may take past --max-wait when its load took all of it.
constexpr std::chrono::seconds PastMaxWait{2};

bool PageAnswers(WebBrowser& browser, std::chrono::milliseconds limit) {
    try {
        browser.EvaluateScript("0", limit);
        return true;
    } catch (const Error&) {
        return false;
    }
}

// Runs one step of an address (what it does: "preparing the page"); its failure
// becomes the address's reason. Our own errors are sentences already; a library's
// text is told as what failed in which step.
template <typename Step>
bool Attempt(AddressReport& report, const char* doing, Step step) {
    try {
        step();
        return true;
    } catch (const std::bad_alloc&) {
        report.Reason = "Not enough memory for the page";
    } catch (const Error& error) {
        report.Reason = error.what();
    } catch (const std::exception& error) {
        report.Reason = std::string("Something failed while ") + doing + ": " + error.what();
    }
    return false;
}

// The stage an address is in, told to the relay as it starts; when the address's
// time runs out, its failure names the stage.
class StageWatch {
public:
    StageWatch(Steady::time_point deadline, std::string limitText)
        : deadline_(deadline), limitText_(std::move(limitText)) {}

    void Enter(const char* stage) {
        stage_ = stage;
        WorkerChannel::Tell(std::string("stage ") + stage);
    }
    // After a stage: a stage that ran past the deadline fails the address, whatever
    // else it reported.
    bool Overdue(AddressReport& report) const {
        if (Steady::now() < deadline_) {
            return false;
        }
        report.Captured = false;
        report.ErrorKind = ErrorKinds::Timeout;
        report.Reason = "No result within " + limitText_ + " (stopped while " + stage_ + ")";
        return true;
    }

private:
    Steady::time_point deadline_;
    std::string limitText_;
    std::string stage_ = "loading";
};

// Readies the loaded page: its cookie pop-ups answered, then the user's clicks and
// script within actionLimit. A failing click or script becomes the reason.
bool PreparePage(PagePreparer& preparer, AddressReport& report, StageWatch& watch, PhaseClock& phases,
                 std::chrono::milliseconds actionLimit) {
    watch.Enter("preparing");
    const bool prepared = Attempt(report, "preparing the page", [&] {
        phases.MarkAt("consent", preparer.PrepareLoadedPage(actionLimit).CookiePopupsEnded);
    });
    phases.Mark("preparation");
    if (!prepared) {
        report.ErrorKind = ErrorKinds::Page;
        return false;
    }
    return !watch.Overdue(report);
}

// With --element, only that element's box is kept; it is found after the preload
// (which may move it) and waited for until the address's --max-wait ends.
struct ElementChoice {
    ElementPicker* Picker = nullptr;  // null: the whole page
    std::string Selector;
    int Inset = 0;
    Steady::time_point Deadline;
    int Scale = 1;
};

// True when every pixel of the picture has one colour: a page that drew nothing yet.
bool OfOneColour(const RasterImage& image) {
    if (image.Empty()) {
        return false;
    }
    const std::uint8_t* first = image.Row(0);
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* row = image.Row(y);
        for (std::size_t x = 0; x < image.RowBytes(); x += RasterImage::BytesPerPixel) {
            if (std::memcmp(row + x, first, RasterImage::BytesPerPixel) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Whether a capture is saved: one of one colour only on the last attempt, none once
// the run is stopped.
struct SaveWhen {
    bool KeepBlank = true;
    std::function<bool()> Stopped;
};

// A failure that another attempt may mend.
bool Retryable(const std::string& kind) {
    return kind == ErrorKinds::Network || kind == ErrorKinds::Timeout || kind == ErrorKinds::ProcessEnded ||
           kind == ErrorKinds::Blank;
}

// Captures the page the browser shows and saves it; a failure becomes the reason.
void CaptureAndSave(WebBrowser& browser, PagePreparer& preparer, GrabOutput& output, AddressReport& report,
                    StageWatch& watch, PhaseClock& phases, std::chrono::milliseconds preloadBound,
                    const ElementChoice& element, bool keepAlpha, const CaptureCeiling& ceiling,
                    const SaveWhen& saveWhen, const GivenAddress& given, std::string& cutText,
                    ChangeWatch& changes, bool galleryThumbnail, std::optional<PageLinks>* crawlLinks) {
    WholePage page;
    watch.Enter("capturing");
    // Device pixels, so --scale 2 gives twice the pixels; nobody looks at the page
    // afterwards, so it is let go before its drawing is copied.
    WholePageOptions capture;
    capture.Scale = WholePageOptions::Pixels::Device;
    capture.After = PageAfterCapture::Released;
    capture.EmptyPageFails = true;
    capture.KeepAlpha = keepAlpha;
    capture.Ceiling = ceiling;
    capture.CollectText = output.TakesText();
    std::optional<PageText> text;
    std::optional<PixelRect> kept;
    const auto takePage = [&] {
        if (preloadBound > std::chrono::milliseconds::zero()) {
            BringPageToRest(browser, preloadBound, ceiling.MaxHeight);
            phases.Mark("preload");
        }
        std::optional<PixelRect> box;
        if (element.Picker != nullptr) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(element.Deadline - Steady::now());
            box = ElementBox(browser, *element.Picker, element.Selector, element.Inset,
                             std::max(left, std::chrono::milliseconds::zero()));
            phases.Mark("element");
        }
        // The consent watch ran beside the preload; a pop-up that came meanwhile is
        // answered now.
        preparer.AnswerLateCookiePopups();
        phases.Mark("consent");
        changes.MeasureIgnored();
        // A crawl's links and anchors, taken as the page is drawn.
        if (crawlLinks != nullptr) {
            *crawlLinks = CollectPageLinks(browser);
            phases.Mark("links");
            if (!(*crawlLinks)->IsWebPage()) {
                return;
            }
        }
        page = CaptureWholePage(browser, capture);
        phases.Mark("drawing");
        if (crawlLinks != nullptr) {
            page.Text.Anchors = std::move((*crawlLinks)->Anchors);
        }
        if (capture.CollectText) {
            TextPlacement placement;
            placement.Scale = page.TextScale;
            placement.PictureWidth = page.Image.Width();
            placement.PictureHeight = page.Image.Height();
            if (box) {
                const int scale = element.Scale;
                placement.Kept =
                    PixelRect{box->X1 * scale, box->Y1 * scale, box->X2 * scale, box->Y2 * scale};
            }
            text = PlacePageText(page.Text, placement);
            phases.Mark("page text");
        }
        kept = box;
        if (box) {
            page.Image = CutOut(page.Image, *box, element.Scale);
            page.Alpha = CutOut(page.Alpha, *box, element.Scale);
        }
    };
    const bool taken = Attempt(report, "capturing the page", takePage);
    phases.Mark("drawing");
    if (!taken) {
        report.ErrorKind = browser.PageProcessEnded() ? ErrorKinds::ProcessEnded : ErrorKinds::Save;
        return;
    }
    if (watch.Overdue(report)) {
        return;
    }
    if (crawlLinks != nullptr && !(*crawlLinks)->IsWebPage()) {
        report.Skipped = true;
        report.ErrorKind = ErrorKinds::Skipped;
        report.Reason = "Not a web page (" + (*crawlLinks)->ContentType + "); a crawl leaves it out";
        return;
    }
    if (crawlLinks != nullptr) {
        report.Links = std::move((*crawlLinks)->Addresses);
    }
    report.PageWidth = report.Width = page.Image.Width();
    report.PageHeight = report.Height = page.Image.Height();
    report.FinalAddress = page.Url;
    report.Title = page.Title;
    report.Cut = page.Cut.Why != CaptureCut::Reason::None;
    cutText = DescribeCut(page.Cut, "--max-height", "--max-width");
    report.Blank = OfOneColour(page.Image);
    if (report.Blank && !saveWhen.KeepBlank) {
        report.ErrorKind = ErrorKinds::Blank;
        report.Reason = "The capture is of one colour only";
        return;
    }
    if (saveWhen.Stopped()) {
        return;  // an abandoned capture writes nothing
    }
    if (changes.Active()) {
        changes.CompareBeforeSaving(report, page.Image, kept, given, page.Title);
        phases.Mark("comparison");
    }
    watch.Enter("saving");
    // --gallery: the thumbnail is made while the page's picture is still here.
    const RasterImage thumbnail = galleryThumbnail ? GalleryThumbnailOf(page.Image) : RasterImage();
    // The header's [url] is the browser's address after redirects, as in the main window.
    report.Captured = Attempt(report, "saving the page", [&] {
        const SavedPage saved = output.SavePage(std::move(page.Image), page.Alpha, page.Url, page.Title,
                                                given, text ? &*text : nullptr);
        report.Width = saved.Width;
        report.Height = saved.Height;
        if (output.WritesDocument()) {
            report.HandOverFile = saved.FileName;
        } else {
            report.File = saved.FileName;
            report.Destination = saved.Describe();
            std::error_code unknown;
            const auto size = std::filesystem::file_size(saved.FileName, unknown);
            report.Bytes = unknown ? 0 : size;
        }
    });
    if (report.Captured && !thumbnail.Empty() && !report.File.empty()) {
        try {
            WriteGalleryThumbnail(thumbnail, report.File);
        } catch (const std::exception&) {
            // The gallery then shows the page without its picture; the capture stands.
        }
    }
    phases.Mark("saving");
    if (changes.Active()) {
        changes.Compare(report, kept);
        phases.Mark("comparison");
    }
    if (!report.Captured) {
        report.ErrorKind = ErrorKinds::Save;
    } else if (report.Blank) {
        report.ErrorKind = ErrorKinds::Blank;
    }
}

}  // namespace

int RunGrab(const GrabOptions& options, const OutputPlan& plan, const WorkerRole& role,
            const StopRequests& stop) {
    // WebKit tells pages these GTK settings; set before the browser exists, its first page sees them.
    ApplyColourPreferences(options.Preparation.Changes);
    const SandboxDecision sandbox = DecideSandbox(options.Sandbox);
    if (!sandbox.Notice.empty() && role.TellsNotices) {
        Print("quoralt-grab: " + sandbox.Notice);
    }
    HiddenBrowser hidden(plan.Viewport(0).Width, plan.Viewport(0).Height,
                         ServerContact{options.Secrets.Headers, options.Insecure}, sandbox.Confined);
    hidden.StartPageProcess();
    int viewShown = 0;
    WebBrowser& browser = hidden.Browser();
    // Only a PNG can show what lies under the page; other formats keep today's white.
    const bool keepAlpha = options.NoDefaultBackground && plan.Format == OutputFormat::Png;
    browser.SetTransparentBackground(keepAlpha);
    // The selectors of the waits and --element must parse as those of the clicks do.
    PageChanges checked = options.Preparation.Changes;
    for (const std::string* selector : {&options.Preparation.Waits.ForElement, &options.Element}) {
        if (!selector->empty()) {
            checked.ClickElements.push_back(*selector);
        }
    }
    checked.ClickElements.insert(checked.ClickElements.end(), options.IgnoreElements.begin(),
                                 options.IgnoreElements.end());
    if (const std::optional<std::string> bad = FirstBadSelector(browser, checked)) {
        Print("quoralt-grab: the selector \"" + *bad + "\" does not parse (see --help)");
        return GrabBadCommandLine;
    }
    PrepareBrowserIdentity(
        browser, options.UserAgent,
        options.CookiesFile.empty() ? std::vector<CookieEntry>{} : ReadCookieFile(options.CookiesFile));
    std::unique_ptr<PagePreparer> preparer;
    try {
        preparer = std::make_unique<PagePreparer>(browser, options.Preparation);
    } catch (const std::exception& error) {
        Print(std::string("quoralt-grab: ") + error.what());
        return 1;
    }
    std::unique_ptr<ElementPicker> picker;
    if (!options.Element.empty() || !options.IgnoreElements.empty()) {
        picker = std::make_unique<ElementPicker>(browser);
    }
    ChangeWatch changes(options, plan, browser, picker.get());
    SystemClock clock;
    GrabOutput output(options, plan, clock);
    output.HandPdfPagesTo(role.HandOverFolder);

    AddressLoader loader(browser,
                         LoadLimits{std::chrono::seconds(options.TimeoutSeconds),
                                    std::chrono::seconds(options.MaxWaitSeconds)},
                         AddressLoader::Hooks{[](double) {}, [&] { return stop.Count >= 2; }},
                         LoadAdvice{"--authentication USER:PASSWORD", "--insecure"});
    if (options.Secrets.Authentication) {
        loader.AnswerSignInWith(*options.Secrets.Authentication, "--authentication");
    }

    const bool crawling = !options.CrawlStart.empty();
    const auto perAddress = std::chrono::seconds(options.MaxWaitSeconds + options.GraceSeconds);
    const std::string limitText = std::to_string(perAddress.count()) + " s";
    // The page on standard input can be read once; a retry takes it again from here.
    std::optional<std::string> standardInput;

    const auto attemptAddress = [&](const FedAddress& fed, bool lastAttempt, PhaseClock& phases) {
        const std::string& address = fed.Address;
        const auto started = Steady::now();
        WorkerChannel::Tell("address " + std::to_string(fed.Number) + " " + AddressForLog(address));
        // Every wait of this address, however deep, ends by its deadline.
        browser.SetWaitBound(WaitBound(started + perAddress));
        StageWatch watch(started + perAddress, limitText);
        AddressReport report;
        const GivenAddress given{address, static_cast<std::size_t>(fed.Number), fed.View};
        std::optional<std::string> notAnAddress = ReasonNotAnAddress(address);
        if (!notAnAddress && !options.ListFile.empty()) {
            notAnAddress = ReasonListLineRefused(address, options.AllowFileUrls);
        }
        LoadOutcome loaded;
        if (notAnAddress) {
            loaded = LoadOutcome{LoadOutcome::Kind::Failed, *notAnAddress};
        } else if (address == StandardInputArgument && options.ListFile.empty()) {
            if (!standardInput) {
                try {
                    standardInput = ReadStandardInput();
                } catch (const std::exception& error) {
                    standardInput = "";
                    loaded = LoadOutcome{LoadOutcome::Kind::Failed, error.what()};
                }
            }
            if (loaded.Reason.empty()) {
                loaded = loader.LoadHtml(*standardInput,
                                         options.Base.empty() ? CurrentFolderAddress() : options.Base);
            }
        } else {
            loaded = loader.Load(address);
        }
        report.HttpStatus = loaded.HttpStatus;
        const auto stopped = [&] { return stop.Count > 0; };
        const bool stuck = loaded.Result != LoadOutcome::Kind::Failed &&
                           !PageAnswers(browser, std::max(MaxWaitLeft(options, started), LeastAnswerTime));
        phases.Mark("load");
        // From the load on, every wait ends by --max-wait, or a moment past the load for a
        // page taken as it stood there: a page whose script stops answering later (its
        // load handler freezes it, say) must not hold each later step to its own bound.
        browser.SetWaitBound(WaitBound(
            std::max(started + std::chrono::seconds(options.MaxWaitSeconds), Steady::now()) + PastMaxWait));
        if (stuck) {
            report.ErrorKind = ErrorKinds::Page;
            report.Reason = "The page did not answer in time (script)";
        } else if (crawling && loaded.Result == LoadOutcome::Kind::Failed &&
                   loaded.Reason.starts_with("The address is not a page")) {
            // A link to a download: no page of the site, left out rather than failed.
            report.Skipped = true;
            report.ErrorKind = ErrorKinds::Skipped;
            report.Reason = loaded.Reason + "; a crawl leaves it out";
        } else if (loaded.Result == LoadOutcome::Kind::Failed) {
            report.Reason = loaded.Reason;
            report.ErrorKind = notAnAddress                                    ? ErrorKinds::Refused
                               : browser.PageProcessEnded()                    ? ErrorKinds::ProcessEnded
                               : loaded.Reason.starts_with("No answer within") ? ErrorKinds::Timeout
                                                                               : ErrorKinds::Network;
        } else if ((options.FailOnHttpError || crawling) && loaded.HttpStatus >= 400) {
            // A crawl takes the site's pages, not its error pages.
            report.ErrorKind = ErrorKinds::Http;
            report.Reason = "The server answered HTTP " + std::to_string(loaded.HttpStatus) + " " +
                            soup_status_get_phrase(static_cast<unsigned>(loaded.HttpStatus)) +
                            (crawling ? "" : ", and --fail-on-http-error is given");
        } else if (!stopped() && !watch.Overdue(report) &&
                   PreparePage(*preparer, report, watch, phases,
                               std::max(MaxWaitLeft(options, started), LeastActionTime)) &&
                   !stopped()) {
            // A crawl taken up again: a page whose file an earlier run wrote is not captured
            // again, but its links are still followed.
            if (std::optional<AddressReport> done =
                    crawling && plan.SkipExisting ? SkippedAsExisting(plan, fed) : std::nullopt) {
                Attempt(report, "reading the page's links",
                        [&] { done->Links = CollectPageLinks(browser).Addresses; });
                done->HttpStatus = report.HttpStatus;
                done->FinalAddress = browser.LocationURL();
                report = std::move(*done);
                phases.Mark("links");
                loader.Settle();
                browser.SetWaitBound({});
                report.Seconds = SecondsSince(started);
                return report;
            }
            // The preload counts inside the address's hard limit.
            std::chrono::milliseconds preloadBound{0};
            if (options.Preload) {
                preloadBound = std::max(
                    std::chrono::milliseconds(0),
                    std::min<std::chrono::milliseconds>(std::chrono::seconds(options.PreloadWaitSeconds),
                                                        MaxWaitLeft(options, started)));
            }
            const ElementChoice element{options.Element.empty() ? nullptr : picker.get(), options.Element,
                                        options.Inset, started + std::chrono::seconds(options.MaxWaitSeconds),
                                        options.Scale};
            std::string cutText;
            std::optional<PageLinks> links;
            CaptureAndSave(browser, *preparer, output, report, watch, phases, preloadBound, element,
                           keepAlpha, CaptureCeiling{options.MaxWidth, options.MaxHeight},
                           SaveWhen{lastAttempt, stopped}, given, cutText, changes, !options.Gallery.empty(),
                           crawling ? &links : nullptr);
            if (report.Captured) {
                // A page taken as it stood, or only its top, says so.
                std::string remarks = loaded.Reason;
                for (const std::string& remark :
                     {cutText, std::string(report.Blank ? "of one colour only" : "")}) {
                    if (!remark.empty()) {
                        remarks += (remarks.empty() ? "" : "; ") + remark;
                    }
                }
                report.Reason = remarks;
            }
        }
        if (!report.Captured && stopped()) {
            report.ErrorKind = ErrorKinds::Stopped;
            report.Reason = "Stopped before the capture was saved";
        }
        report.Seconds = SecondsSince(started);
        if (stuck) {
            browser.EndPageProcess();
        } else if (!report.Captured && !notAnAddress) {
            // A page whose script never returns would leave every later address unanswered.
            browser.EndPageProcessIfUnresponsive();
        }
        loader.Settle();
        browser.SetWaitBound({});
        return report;
    };

    // The empty page the browser started with came up while the rest was set up.
    hidden.AwaitFirstPage(std::chrono::seconds(10));
    WorkerChannel::Tell(Ready);
    // The owner answers each record with the next address at once.
    constexpr std::chrono::seconds OwnerAnswer{60};
    while (stop.Count == 0) {
        const std::optional<std::string> message = WorkerChannel::ReadLine(OwnerAnswer);
        const std::optional<FedAddress> fed = message ? ParseAddressMessage(*message) : std::nullopt;
        if (!fed) {
            break;  // End, or the owner is gone
        }
        const auto started = Steady::now();
        PhaseClock phases(started);
        AddressReport report;
        // Each size of the run is a capture of its own; the view takes it before the load.
        std::string resizeFailure;
        if (fed->View != viewShown) {
            const ViewportSize& size = plan.Viewport(fed->View);
            Attempt(report, "resizing the browser", [&] { hidden.Resize(size.Width, size.Height); });
            resizeFailure = report.Reason;
            viewShown = resizeFailure.empty() ? fed->View : -1;
        }
        for (int attempt = 1; attempt <= options.Retries + 1 && resizeFailure.empty(); ++attempt) {
            if (attempt > 1) {
                // A short pause, longer each time, for a server that was briefly away.
                const auto pause = std::min<std::chrono::milliseconds>(
                    std::chrono::milliseconds(500) * (1 << (attempt - 2)), std::chrono::seconds(4));
                RunMainLoopUntil([&] { return stop.Count > 0; }, pause);
                phases.Mark("retry pause");
            }
            report = attemptAddress(*fed, attempt == options.Retries + 1, phases);
            report.Attempts = attempt;
            if (report.Captured || stop.Count > 0 || !Retryable(report.ErrorKind)) {
                break;
            }
        }
        if (!resizeFailure.empty()) {
            report.ErrorKind = ErrorKinds::Save;
            report.Attempts = 1;
        }
        report.Number = fed->Number;
        report.Address = fed->Address;
        report.View = fed->View;
        report.Viewport = plan.Viewport(fed->View).Text();
        const auto ended = Steady::now();
        report.Seconds = std::chrono::duration<double>(ended - started).count();
        if (options.Timings) {
            // The rest: what ends the address (its page process, the loader's settling).
            phases.MarkAt("ending", ended);
            report.Timings = phases.Phases();
        }
        WorkerChannel::Tell(RecordPrefix + EncodeRecord(report));
    }
    return 0;
}

}  // namespace quoralt
