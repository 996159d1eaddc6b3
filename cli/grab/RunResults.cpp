#include "cli/grab/RunResults.h"

#include <exception>
#include <iostream>

#include "cli/grab/RunReport.h"

namespace quoralt {

RunResults::RunResults(std::vector<int> numbers, OwnedDocument* document, std::FILE* report)
    : numbers_(std::move(numbers)),
      document_(document),
      report_(report),
      progress_(static_cast<int>(numbers_.size())) {}

void RunResults::Take(AddressReport record) {
    if (document_ == nullptr) {
        Emit(record);
        return;
    }
    waiting_[record.Number] = std::move(record);
    while (nextInOrder_ < numbers_.size()) {
        const auto next = waiting_.find(numbers_[nextInOrder_]);
        if (next == waiting_.end()) {
            break;
        }
        Emit(next->second);
        waiting_.erase(next);
        ++nextInOrder_;
    }
}

void RunResults::Expect(int number) {
    numbers_.push_back(number);
    progress_.Grow(1);
}

void RunResults::Say(const std::string& line) {
    progress_.Clear();
    std::cerr << "quoralt-grab: " << line << '\n' << std::flush;
}

void RunResults::Flush() {
    for (auto& [number, record] : waiting_) {
        Emit(record);
    }
    waiting_.clear();
    nextInOrder_ = numbers_.size();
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
    std::cerr << ReportLine(record) << '\n' << std::flush;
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
