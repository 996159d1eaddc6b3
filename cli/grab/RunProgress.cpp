/*
 * Draws one status line on standard error over itself: Show formats the counts and skips the write
 * while the text is unchanged, and Clear erases the line so that the next Show draws it afresh.
 */
#include "cli/grab/RunProgress.h"

#include <unistd.h>

#include <cstdio>

namespace quoralt {

RunProgress::RunProgress(int total)
    : terminal_(::isatty(STDERR_FILENO) == 1), total_(total), started_(std::chrono::steady_clock::now()) {}

void RunProgress::Show(int done, int failed) {
    if (!terminal_) {
        return;
    }
    const double minutes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count() / 60;
    char line[160];
    // No pace can be worked out yet, and the division by it below needs one above zero.
    if (done == 0 || minutes <= 0) {
        std::snprintf(line, sizeof line, "%d/%d done, %d failed", done, total_, failed);
    } else {
        const double perMinute = done / minutes;
        // With 10 of 40 done in 2 minutes the pace is 5 a minute, so the other 30 take 360 s,
        // shown as 6:00.
        const auto secondsLeft = static_cast<long>((total_ - done) / perMinute * 60 + 0.5);
        std::snprintf(line, sizeof line, "%d/%d done, %d failed, %.1f pages/min, %ld:%02ld left", done,
                      total_, failed, perMinute, secondsLeft / 60, secondsLeft % 60);
    }
    if (shown_ && shownText_ == line) {
        return;  // the terminal shows it already
    }
    shownText_ = line;
    std::fprintf(stderr, "\r\033[K%s", line);
    std::fflush(stderr);
    shown_ = true;
}

void RunProgress::Clear() {
    if (shown_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown_ = false;
    }
}

}  // namespace quoralt
