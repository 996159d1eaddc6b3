#pragma once

#include <memory>
#include <string>

#include "app/dialogs/TForm2.h"
#include "app/dialogs/TForm3.h"
#include "app/mainwindow/DialogSettings.h"
#include "app/mainwindow/MainWindowOutput.h"
#include "app/mainwindow/TForm1.h"

namespace quoralt {

struct StartupOptions {
    // The address field's first text: the maker's web site.
    std::string InitialAddress = kMakerWebSite;
    // The settings store; empty means the user's own (Orvessa/Quoralt.reg).
    std::string StoreFile;
};

// The program's three windows, created in order and living until it ends:
// the main window (which starts navigating), the About box, the settings
// dialog; then the settings are loaded into the dialog's controls.
class QuoraltApplication {
public:
    QuoraltApplication(Prompts& prompts, TimerClock& clock, PageBrowser& browser, StartupOptions options = {});
    // The main window goes first, while the dialogs it may still read exist.
    ~QuoraltApplication();
    QuoraltApplication(const QuoraltApplication&) = delete;
    QuoraltApplication& operator=(const QuoraltApplication&) = delete;

    TForm1& Form1() { return *form1_; }
    TForm2& Form2() { return *form2_; }
    TForm3& Form3() { return *form3_; }
    CaptureOutput& Output() { return output_->Output(); }
    // Destroys the main window now (as the end of the program does).
    void DestroyMainWindow() { form1_.reset(); }

    // Closes the open PDF document for the settings dialog; set by the output.
    std::function<void()> ClosePdfForSettings;

private:
    class SettingsHost;

    std::string storeFile_;
    DialogSettings settings_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<SettingsHost> host_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    // Save, the PDF commands and Grab from list; outlives nothing it points to,
    // because the main window goes first in the destructor.
    std::unique_ptr<MainWindowOutput> output_;
};

// The program: the toolkit, the real browser and boxes, the windows, the main loop.
int RunQuoralt();

}  // namespace quoralt
