/*
 * Finished records come in through Take and leave through Emit, which adds the page to the PDF
 * document if there is one, updates the counts and writes the report lines. With a document,
 * records are held until those placed before them have come, so pages go in by place and not by
 * finishing time. Flush lets out what is still held at the end.
 */
#include "cli/grab/RunResults.h"

#include <algorithm>
#include <exception>
#include <iostream>

#include "cli/grab/RunReport.h"

namespace quoralt {

RunResults::RunResults(const std::vector<int>& numbers, int views, OwnedDocument* document, std::FILE* report)
    : views_(std::max(views, 1)),
      document_(document),
      report_(report),
      progress_(static_cast<int>(numbers.size()) * std::max(views, 1)) {
    // Numbers 1 and 2 at two sizes give the order (1,0), (1,1), (2,0), (2,1).
    for (const int number : numbers) {
        for (int view = 0; view < views_; ++view) {
            places_.emplace_back(number, view);
        }
    }
}

void RunResults::Take(AddressReport record) {
    if (document_ == nullptr) {
        Emit(record);
        return;
    }
    const Place place{record.Number, record.View};
    waiting_[place] = std::move(record);
    // If 2 ends before 1, it waits here; when 1 comes, both go out in this one loop.
    while (nextInOrder_ < places_.size()) {
        const auto next = waiting_.find(places_[nextInOrder_]);
        if (next == waiting_.end()) {
            break;
        }
        Emit(next->second);
        waiting_.erase(next);
        ++nextInOrder_;
    }
}

// Must come before the number's own record, or that record has no place to be let out at.
void RunResults::Expect(int number) {
    for (int view = 0; view < views_; ++view) {
        places_.emplace_back(number, view);
    }
    progress_.Grow(views_);
}

void RunResults::Say(const std::string& line) {
    progress_.Clear();
    std::cerr << "quoralt-grab: " << line << '\n' << std::flush;
}

// A stopped run leaves places without a record, and those behind them would otherwise stay held.
void RunResults::Flush() {
    for (auto& [number, record] : waiting_) {
        Emit(record);
    }
    waiting_.clear();
    nextInOrder_ = places_.size();
}

void RunResults::Emit(AddressReport& record) {
    if (!record.HandOverFile.empty() && document_ != nullptr) {
        try {
            const SavedPage saved =
                document_->Add(record.HandOverFile, {record.Address, record.FinalAddress});
            record.PdfFile = saved.FileName;
            record.FirstSheet = saved.FirstSheet;
            record.LastSheet = saved.LastSheet;
            record.Destination = saved.Describe();
        } catch (const std::exception& error) {
            // A page that cannot be added turns its capture into a failure, before the counts
            // below are taken.
            record.Captured = false;
            record.Blank = false;
            record.ErrorKind = ErrorKinds::Save;
            record.Reason = error.what();
        }
        record.HandOverFile.clear();
    }
    ++ended_;
    failed_ += record.Captured ? 0 : 1;
    changed_ += record.Changes.Changed() ? 1 : 0;
    notCompared_ += record.Changes.Result == ChangeReport::State::Failed ? 1 : 0;
    progress_.Clear();
    std::cerr << ReportLine(record, views_ > 1) << '\n' << std::flush;
    if (report_ != nullptr) {
        const std::string line = ReportRecordJson(record) + "\n";
        std::fputs(line.c_str(), report_);
        std::fflush(report_);
    }
    if (kept_ != nullptr) {
        kept_->push_back(record);
    }
}

void RunResults::ShowProgress() { progress_.Show(ended_, failed_); }

}  // namespace quoralt
