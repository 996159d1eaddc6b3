#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cli/grab/AddressReport.h"
#include "cli/grab/OwnedDocument.h"
#include "cli/grab/RunProgress.h"

namespace quoralt {

// What the run's owner does with each address's record as it ends: the PDF page is
// added, the line goes to standard error and the JSON line to the report, flushed.
// Into a PDF, records are taken in the run's order, so pages keep the list's order
// whatever order the captures finish in; a record waits (on disk, as its handed-over
// page) only until the addresses before it have ended. Other records go out at once.
class RunResults {
public:
    // numbers: the run's addresses in order, each captured at views sizes (records in
    // the order address 1 at each size, then address 2 ...); document: null unless the
    // run writes a PDF; report: the open report file, or null.
    RunResults(const std::vector<int>& numbers, int views, OwnedDocument* document, std::FILE* report);

    void Take(AddressReport record);
    // A further address of a run that grows, after all before it in the run's order,
    // at each size.
    void Expect(int number);
    // A line for the user between the records' lines.
    void Say(const std::string& line);
    // Lets out what still waits for records that never came (the run was stopped).
    void Flush();
    // While nothing else is written: the progress line on a terminal.
    void ShowProgress();
    // --gallery: a copy of each record goes there as it is let out.
    void KeepRecordsIn(std::vector<AddressReport>& kept) { kept_ = &kept; }

    int Ended() const { return ended_; }
    int Failed() const { return failed_; }
    // --compare-with: captures that changed since the earlier run, and those that
    // could not be compared with it.
    int Changed() const { return changed_; }
    int NotCompared() const { return notCompared_; }

private:
    void Emit(AddressReport& record);

    // A capture's place in the run's order: the address's number, then its size's place.
    using Place = std::pair<int, int>;

    int views_;
    std::vector<Place> places_;
    std::size_t nextInOrder_ = 0;
    std::map<Place, AddressReport> waiting_;
    OwnedDocument* document_;
    std::FILE* report_;
    RunProgress progress_;
    int ended_ = 0;
    int failed_ = 0;
    int changed_ = 0;
    int notCompared_ = 0;
    std::vector<AddressReport>* kept_ = nullptr;
};

}  // namespace quoralt
