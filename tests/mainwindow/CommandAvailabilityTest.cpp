/*
 * Checks which of the four commands are on after each event, that an Action refuses to run while
 * off, and how captions mark their mnemonic letter. Commands joins four real actions to the
 * CommandAvailability that switches them; a test sets a starting state, sends events and compares
 * all four flags. While a list runs, the states shown and the states kept behind them differ, so
 * SaveEnabled is read beside the actions.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "app/mainwindow/CommandAvailability.h"

namespace quoralt {
namespace {

// Save, Create new PDF, Close PDF, Grab from list.
using States = std::array<bool, 4>;

struct Commands {
    Action Save{"&Save", {}, {}};
    Action NewPdf{"Create &new PDF", {}, {}};
    Action ClosePdf{"&Close PDF", {}, {}};
    Action GrabFromList{"&Grab from list", {}, {}};
    // Declared after the four actions because members are built in order and this one switches
    // those same objects. A copy of the struct would not get an Availability tied to its own
    // actions.
    CommandAvailability Availability{Save, NewPdf, ClosePdf, GrabFromList};

    // Writes to the actions directly, without telling Availability, so any starting state can be
    // made, even one that no event produces.
    void Set(States states) {
        Save.SetEnabled(states[0]);
        NewPdf.SetEnabled(states[1]);
        ClosePdf.SetEnabled(states[2]);
        GrabFromList.SetEnabled(states[3]);
    }
    States Get() const {
        return {Save.Enabled(), NewPdf.Enabled(), ClosePdf.Enabled(), GrabFromList.Enabled()};
    }
};

TEST(CommandAvailability, RuleByFormatAndOpenDocument) {
    struct Row {
        bool Pdf;
        bool PdfOpen;
        States Expected;
    };
    for (const Row& row :
         {Row{false, false, {true, false, false, true}}, Row{false, true, {true, false, false, true}},
          Row{true, true, {true, false, true, true}}, Row{true, false, {false, true, false, false}}}) {
        // Starting once from all on and once from all off shows that the rule writes all four
        // commands and leaves none as it was.
        for (const States start : {States{true, true, true, true}, States{false, false, false, false}}) {
            Commands commands;
            commands.Set(start);
            commands.Availability.ApplyRule(row.Pdf, row.PdfOpen);
            EXPECT_EQ(commands.Get(), row.Expected) << "PDF " << row.Pdf << ", open " << row.PdfOpen;
        }
    }
}

// Each event from two opposite starting states: a command the event does not
// touch keeps whatever it had.
TEST(CommandAvailability, EachEventChangesOnlyItsCommands) {
    struct Row {
        const char* Event;
        std::function<void(CommandAvailability&)> Run;
        // Per command: 1 on, 0 off, -1 unchanged.
        std::array<int, 4> Effect;
    };
    const Row rows[] = {
        {"window created", [](CommandAvailability& a) { a.WindowCreated(); }, {1, 1, 1, 1}},
        {"download begins", [](CommandAvailability& a) { a.DownloadBegins(); }, {0, -1, -1, 0}},
        {"document completing", [](CommandAvailability& a) { a.DocumentCompleting(); }, {1, -1, -1, 1}},
        {"PDF created", [](CommandAvailability& a) { a.PdfCreated(); }, {1, 0, 1, 1}},
        {"PDF closed", [](CommandAvailability& a) { a.PdfClosed(); }, {0, 1, 0, 0}},
        {"PDF page added", [](CommandAvailability& a) { a.PdfPageAdded(); }, {0, -1, -1, 0}},
        {"list asks next address", [](CommandAvailability& a) { a.ListAsksNextAddress(); }, {-1, -1, 0, -1}},
    };
    for (const Row& row : rows) {
        for (const bool start : {false, true}) {
            Commands commands;
            commands.Set({start, start, start, start});
            row.Run(commands.Availability);
            const States after = commands.Get();
            for (std::size_t i = 0; i < 4; ++i) {
                // For "download begins", a start of all on must end as off, on, on, off, and a
                // start of all off must stay all off.
                const bool expected = row.Effect[i] < 0 ? start : row.Effect[i] == 1;
                EXPECT_EQ(after[i], expected) << row.Event << ", command " << i << ", start " << start;
            }
        }
    }
}

// While a list runs only its Stop can be used; what the events say meanwhile is kept
// and shown once the list ends, and the list still saves as the rule allows.
TEST(CommandAvailability, AListLeavesOnlyItsStopAndKeepsTheRuleMeanwhile) {
    Commands commands;
    commands.Availability.PdfCreated();
    commands.Availability.ListRunning(true);
    // PdfCreated gave on, off, on, on. The running list masks the first three, while the fourth
    // stays on because it serves as the list's Stop. SaveEnabled still tells the kept state, not
    // the masked one.
    EXPECT_EQ(commands.Get(), (States{false, false, false, true}));
    EXPECT_TRUE(commands.Availability.SaveEnabled());

    commands.Availability.DownloadBegins();
    EXPECT_EQ(commands.Get(), (States{false, false, false, true}));
    EXPECT_FALSE(commands.Availability.SaveEnabled());
    commands.Availability.ApplyRule(true, true);
    EXPECT_TRUE(commands.Availability.SaveEnabled());
    commands.Availability.PdfPageAdded();

    commands.Availability.ListRunning(false);
    // The kept states come into view: the rule for an open PDF gave on, off, on, on, and the added
    // page then turned off Save and Grab from list, which leaves Close PDF alone.
    EXPECT_EQ(commands.Get(), (States{false, false, true, false}));
}

TEST(Action, DisabledActionDoesNotRun) {
    int runs = 0;
    Action action("&Save", {}, [&runs] { ++runs; });
    // Execute returns whether the callback ran, so the count stays at 1 after the second call.
    EXPECT_TRUE(action.Execute());
    action.SetEnabled(false);
    EXPECT_FALSE(action.Execute());
    EXPECT_EQ(runs, 1);
}

TEST(Action, MnemonicCaptions) {
    EXPECT_EQ(MnemonicLabel("&Save"), "_Save");
    EXPECT_EQ(MnemonicLabel("Create &new PDF"), "Create _new PDF");
    EXPECT_EQ(MnemonicLabel("Stop!"), "Stop!");
    // GTK marks the mnemonic with an underscore, so a real underscore has to be doubled, while a
    // doubled ampersand stands for one plain ampersand.
    EXPECT_EQ(MnemonicLabel("A && B_c"), "A & B__c");
}

// An address of the list that gave no page puts Close PDF back as it was when the
// list asked for the address, whatever happened to it in between; the output's
// events reach the same changes.
TEST(CommandAvailability, AnAddressWithoutAPageRestoresClosePdf) {
    for (const bool before : {false, true}) {
        Commands commands;
        // Close PDF starts both on and off, since its state at the moment the list asks is what
        // must come back. Save and Grab from list are turned off by the download and are not
        // restored, so the end is off, on, before, off.
        commands.Set({true, true, before, true});
        commands.Availability.OutputReported(OutputEvent::ListAsksNextAddress);
        EXPECT_FALSE(commands.ClosePdf.Enabled());
        commands.Availability.DownloadBegins();
        commands.Availability.OutputReported(OutputEvent::ListAddressNoPage);
        EXPECT_EQ(commands.ClosePdf.Enabled(), before);
        EXPECT_EQ(commands.Get(), (States{false, true, before, false}));
    }
    Commands commands;
    commands.Set({false, false, false, false});
    commands.Availability.OutputReported(OutputEvent::PdfCreated);
    EXPECT_EQ(commands.Get(), (States{true, false, true, true}));
    commands.Availability.OutputReported(OutputEvent::PdfPageAdded);
    EXPECT_EQ(commands.Get(), (States{false, false, true, false}));
    EXPECT_FALSE(commands.Availability.SaveEnabled());
    commands.Availability.OutputReported(OutputEvent::PdfClosed);
    EXPECT_EQ(commands.Get(), (States{false, true, false, false}));
}

}  // namespace
}  // namespace quoralt
