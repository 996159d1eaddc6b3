/*
 * Captures a list of web addresses one after another through a single hidden browser and reports
 * each on standard error. RunGrab loads an address, CaptureAndSave captures the page and hands it
 * to the output, and failures on the way end up as the reason in that address's report, so the
 * next address still gets its turn. Output is begun before the first load and finished after the
 * last, and the return value is 0 only if no address failed or was skipped.
 */
#include "tools/grab/GrabRun.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <new>

#include "base/Error.h"
#include "tools/grab/AddressLoader.h"
#include "tools/grab/AddressReport.h"
#include "tools/grab/GrabOutput.h"
#include "tools/grab/HiddenBrowser.h"
#include "tools/grab/WholePageCapture.h"

namespace quoralt {
namespace {

using Steady = std::chrono::steady_clock;

// A steady clock keeps the durations right when the system time is changed during a run.
double SecondsSince(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

void Print(const std::string& line) { std::cerr << line << '\n' << std::flush; }

// Runs one step of an address; its failure becomes the address's reason.
template <typename Step>
bool Attempt(AddressReport& report, Step step) {
    // bad_alloc is itself a std::exception, so its handler has to come first for the plainer
    // message to be used.
    try {
        step();
        return true;
    } catch (const std::bad_alloc&) {
        report.Reason = "Not enough memory for the page";
    } catch (const std::exception& error) {
        report.Reason = error.what();
    }
    return false;
}

// Captures the page the browser shows and saves it; a failure becomes the reason.
void CaptureAndSave(WebBrowser& browser, GrabOutput& output, AddressReport& report) {
    RasterImage page;
    if (!Attempt(report, [&] { page = CaptureWholePage(browser); })) {
        return;
    }
    // The size is read now because the page is moved away when it is saved; a failed save still
    // reports it.
    report.Width = page.Width();
    report.Height = page.Height();
    // The header's [url] is the browser's address after redirects, as in the main window.
    const std::string url = browser.LocationURL();
    const std::string title = browser.LocationName();
    report.Captured =
        Attempt(report, [&] { report.Destination = output.SavePage(std::move(page), url, title); });
}

}  // namespace

int RunGrab(const GrabOptions& options, const OutputPlan& plan, const std::vector<std::string>& addresses,
            const StopRequests& stop) {
    HiddenBrowser hidden(options.ViewportWidth, options.ViewportHeight);
    WebBrowser& browser = hidden.Browser();
    SystemClock clock;
    GrabOutput output(options, plan, clock);
    ProgressLine progress;

    // The loader's hooks hold current and started by reference, so both are declared before it and
    // set before each Load.
    std::string current;
    Steady::time_point started;
    AddressLoader loader(browser,
                         LoadLimits{std::chrono::seconds(options.TimeoutSeconds),
                                    std::chrono::seconds(options.MaxWaitSeconds)},
                         AddressLoader::Hooks{[&](double estimate) {
                                                  // Adding 0.5 before the cut rounds to the nearest
                                                  // percent: 0.426 gives 43.1 and shows 43%.
                                                  const int percent = static_cast<int>(estimate * 100 + 0.5);
                                                  progress.Show(current,
                                                                "loading " + std::to_string(percent) + "%",
                                                                SecondsSince(started));
                                              },
                                              [&] { return stop.Count >= 2; }});

    try {
        output.Begin();
    } catch (const std::exception& error) {
        Print(std::string("quoralt-grab: ") + error.what());
        return 1;
    }

    bool allCaptured = true;
    bool stoppedEarly = false;
    for (const std::string& address : addresses) {
        // One request ends the run between addresses; from the second on, the loader's hook
        // returns true as well. A single request during the last address changes nothing, since no
        // further address is left to skip.
        if (stop.Count > 0) {
            allCaptured = false;
            stoppedEarly = true;
            break;
        }
        current = address;
        started = Steady::now();
        AddressReport report;
        report.Address = address;
        const LoadOutcome loaded = loader.Load(address);
        if (loaded.Result == LoadOutcome::Kind::Failed) {
            report.Reason = loaded.Reason;
        } else {
            progress.Show(address, "capturing", SecondsSince(started));
            CaptureAndSave(browser, output, report);
            if (report.Captured) {
                // Set only after a successful capture, so that it cannot overwrite the reason
                // CaptureAndSave stored for a failure.
                report.Reason = loaded.Reason;  // a page taken as it stood says so
            }
        }
        report.Seconds = SecondsSince(started);
        progress.Clear();
        Print(ReportLine(report));
        allCaptured = allCaptured && report.Captured;
        loader.Settle();
    }

    try {
        // Reached after an early stop too, so pages captured until then still go through Finish. A
        // false result only prints a note; the exit status comes from allCaptured.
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
