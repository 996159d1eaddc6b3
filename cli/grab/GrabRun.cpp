#include "cli/grab/GrabRun.h"

#include <libsoup/soup.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <memory>
#include <new>

#include "base/Error.h"
#include "base/WaitBound.h"
#include "capture/ElementPicker.h"
#include "capture/PageChanges.h"
#include "capture/PagePreload.h"
#include "capture/PagePreparation.h"
#include "capture/Sandbox.h"
#include "capture/WholePageCapture.h"
#include "cli/grab/AddressLoader.h"
#include "cli/grab/AddressReport.h"
#include "cli/grab/BrowserIdentity.h"
#include "cli/grab/ElementCapture.h"
#include "cli/grab/GrabOutput.h"
#include "cli/grab/GrabSetup.h"
#include "cli/grab/HiddenBrowser.h"
#include "cli/grab/InterruptRelay.h"
#include "cli/grab/ListAddressRule.h"
#include "cli/grab/LocalInput.h"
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
bool PreparePage(PagePreparer& preparer, AddressReport& report, StageWatch& watch,
                 std::chrono::milliseconds actionLimit) {
    watch.Enter("preparing");
    return Attempt(report, "preparing the page", [&] { preparer.PrepareLoadedPage(actionLimit); }) &&
           !watch.Overdue(report);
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

// Captures the page the browser shows and saves it; a failure becomes the reason.
void CaptureAndSave(WebBrowser& browser, GrabOutput& output, AddressReport& report, StageWatch& watch,
                    std::chrono::milliseconds preloadBound, const ElementChoice& element, bool keepAlpha,
                    const CaptureCeiling& ceiling, std::string& cutText) {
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
    const auto takePage = [&] {
        if (preloadBound > std::chrono::milliseconds::zero()) {
            BringPageToRest(browser, preloadBound);
        }
        std::optional<PixelRect> box;
        if (element.Picker != nullptr) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(element.Deadline - Steady::now());
            box = ElementBox(browser, *element.Picker, element.Selector, element.Inset,
                             std::max(left, std::chrono::milliseconds::zero()));
        }
        page = CaptureWholePage(browser, capture);
        if (capture.CollectText) {
            TextPlacement placement{page.TextScale, page.Image.Width(), page.Image.Height()};
            if (box) {
                const int scale = element.Scale;
                placement.Kept =
                    PixelRect{box->X1 * scale, box->Y1 * scale, box->X2 * scale, box->Y2 * scale};
            }
            text = PlacePageText(page.Text, placement);
        }
        if (box) {
            page.Image = CutOut(page.Image, *box, element.Scale);
            page.Alpha = CutOut(page.Alpha, *box, element.Scale);
        }
    };
    if (!Attempt(report, "capturing the page", takePage) || watch.Overdue(report)) {
        return;
    }
    report.Width = page.Image.Width();
    report.Height = page.Image.Height();
    cutText = DescribeCut(page.Cut, "--max-height", "--max-width");
    watch.Enter("saving");
    // The header's [url] is the browser's address after redirects, as in the main window.
    report.Captured = Attempt(report, "saving the page", [&] {
        report.Destination =
            output.SavePage(std::move(page.Image), page.Alpha, page.Url, page.Title, text ? &*text : nullptr);
    });
}

// The page on standard input, read once: the relay hands it over as the worker's
// standard input.
LoadOutcome LoadStandardInput(AddressLoader& loader, const std::string& base) {
    std::string html;
    try {
        html = ReadStandardInput();
    } catch (const std::exception& error) {
        return LoadOutcome{LoadOutcome::Kind::Failed, error.what()};
    }
    return loader.LoadHtml(html, base.empty() ? CurrentFolderAddress() : base);
}

}  // namespace

int RunGrab(const GrabOptions& options, const OutputPlan& plan, const std::vector<std::string>& addresses,
            const StopRequests& stop) {
    // WebKit tells pages these GTK settings; set before the browser exists, its first page sees them.
    ApplyColourPreferences(options.Preparation.Changes);
    const SandboxDecision sandbox = DecideSandbox(options.Sandbox);
    if (!sandbox.Notice.empty()) {
        Print("quoralt-grab: " + sandbox.Notice);
    }
    HiddenBrowser hidden(options.ViewportWidth, options.ViewportHeight,
                         ServerContact{options.Secrets.Headers, options.Insecure}, sandbox.Confined);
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
    if (!options.Element.empty()) {
        picker = std::make_unique<ElementPicker>(browser);
    }
    SystemClock clock;
    GrabOutput output(options, plan, clock);
    ProgressLine progress;

    std::string current;
    Steady::time_point started;
    AddressLoader loader(browser,
                         LoadLimits{std::chrono::seconds(options.TimeoutSeconds),
                                    std::chrono::seconds(options.MaxWaitSeconds)},
                         AddressLoader::Hooks{[&](double estimate) {
                                                  const int percent = static_cast<int>(estimate * 100 + 0.5);
                                                  progress.Show(current,
                                                                "loading " + std::to_string(percent) + "%",
                                                                SecondsSince(started));
                                              },
                                              [&] { return stop.Count >= 2; }});
    if (options.Secrets.Authentication) {
        loader.AnswerSignInWith(*options.Secrets.Authentication);
    }

    try {
        output.Begin();
    } catch (const std::exception& error) {
        Print(std::string("quoralt-grab: ") + error.what());
        return 1;
    }

    const auto perAddress = std::chrono::seconds(options.MaxWaitSeconds + options.GraceSeconds);
    const std::string limitText = std::to_string(perAddress.count()) + " s";
    bool allCaptured = true;
    bool stoppedEarly = false;
    for (std::size_t index = 0; index < addresses.size(); ++index) {
        const std::string& address = addresses[index];
        if (stop.Count > 0) {
            allCaptured = false;
            stoppedEarly = true;
            break;
        }
        current = address;
        started = Steady::now();
        WorkerChannel::Tell("address " + std::to_string(index + 1) + " " + AddressForLog(address));
        // Every wait of this address, however deep, ends by its deadline.
        browser.SetWaitBound(WaitBound(started + perAddress));
        StageWatch watch(started + perAddress, limitText);
        AddressReport report;
        report.Address = address;
        std::optional<std::string> notAnAddress = ReasonNotAnAddress(address);
        if (!notAnAddress && !options.ListFile.empty()) {
            notAnAddress = ReasonListLineRefused(address, options.AllowFileUrls);
        }
        LoadOutcome loaded;
        if (notAnAddress) {
            loaded = LoadOutcome{LoadOutcome::Kind::Failed, *notAnAddress};
        } else if (address == StandardInputArgument && options.ListFile.empty()) {
            loaded = LoadStandardInput(loader, options.Base);
        } else {
            loaded = loader.Load(address);
        }
        report.HttpStatus = loaded.HttpStatus;
        if (loaded.Result == LoadOutcome::Kind::Failed) {
            report.Reason = loaded.Reason;
        } else if (options.FailOnHttpError && loaded.HttpStatus >= 400) {
            report.Reason = "The server answered HTTP " + std::to_string(loaded.HttpStatus) + " " +
                            soup_status_get_phrase(static_cast<unsigned>(loaded.HttpStatus)) +
                            ", and --fail-on-http-error is given";
        } else if (!watch.Overdue(report) &&
                   PreparePage(*preparer, report, watch,
                               std::max(MaxWaitLeft(options, started), LeastActionTime))) {
            progress.Show(address, "capturing", SecondsSince(started));
            // The preload counts inside the address's hard limit.
            std::chrono::milliseconds preloadBound{0};
            if (options.Preload) {
                preloadBound = std::max(
                    std::chrono::milliseconds(0),
                    std::min<std::chrono::milliseconds>(std::chrono::seconds(options.PreloadWaitSeconds),
                                                        MaxWaitLeft(options, started)));
            }
            const ElementChoice element{picker.get(), options.Element, options.Inset,
                                        started + std::chrono::seconds(options.MaxWaitSeconds),
                                        options.Scale};
            std::string cutText;
            CaptureAndSave(browser, output, report, watch, preloadBound, element, keepAlpha,
                           CaptureCeiling{options.MaxWidth, options.MaxHeight}, cutText);
            if (report.Captured) {
                // A page taken as it stood, or only its top, says so.
                report.Reason = loaded.Reason.empty() || cutText.empty() ? loaded.Reason + cutText
                                                                         : loaded.Reason + "; " + cutText;
            }
        }
        report.Seconds = SecondsSince(started);
        progress.Clear();
        Print(ReportLine(report));
        allCaptured = allCaptured && report.Captured;
        if (!report.Captured) {
            // A page whose script never returns would leave every later address unanswered.
            browser.EndPageProcessIfUnresponsive();
        }
        loader.Settle();
        browser.SetWaitBound({});
    }

    WorkerChannel::Tell("finish");
    try {
        if (!output.Finish()) {
            Print("quoralt-grab: no page was captured, so no PDF file was written");
        }
    } catch (const std::exception& error) {
        Print(std::string("quoralt-grab: the PDF file could not be written: ") + error.what());
        return 1;
    }
    if (stoppedEarly) {
        Print("quoralt-grab: stopped; the remaining addresses were not captured");
    }
    return allCaptured ? 0 : 1;
}

}  // namespace quoralt
