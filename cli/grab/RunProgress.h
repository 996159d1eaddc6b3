#pragma once

#include <chrono>
#include <string>

namespace quoralt {

// The run's one progress line on a terminal, rewritten in place: addresses done of the
// total, failures, pages per minute and the time left at that pace. Does nothing
// unless standard error is a terminal.
class RunProgress {
public:
    explicit RunProgress(int total);
    void Show(int done, int failed);
    // Clears the line, so a report line can take its place.
    void Clear();
    // A run that grows (a crawl) has more addresses than it started with.
    void Grow(int more) { total_ += more; }

private:
    bool terminal_;
    bool shown_ = false;
    std::string shownText_;
    int total_;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace quoralt
