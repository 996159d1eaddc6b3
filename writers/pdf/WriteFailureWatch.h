#pragma once

#include <cerrno>

#include "image/OutputStream.h"

namespace quoralt {

// Passes writes on to a target and remembers the first one the target did not fully
// accept (a full disk), with the system's reason. Later writes are dropped: once the
// file is short, nothing written after the gap could be read correctly anyway.
class WriteFailureWatch : public OutputStream {
public:
    explicit WriteFailureWatch(OutputStream& target) : target_(target) {}

    std::size_t Write(const void* data, std::size_t count) override {
        if (failed_) {
            return 0;
        }
        errno = 0;
        const std::size_t written = target_.Write(data, count);
        if (written < count) {
            Fail();
        }
        return written;
    }
    std::int64_t Position() const override { return target_.Position(); }
    void Seek(std::int64_t position) override { target_.Seek(position); }
    bool Flush() override {
        if (failed_) {
            return false;
        }
        errno = 0;
        if (!target_.Flush()) {
            Fail();
        }
        return !failed_;
    }

    bool Failed() const { return failed_; }
    // The errno of the first refused write; 0 when the target gave no reason.
    int SavedErrno() const { return savedErrno_; }

private:
    void Fail() {
        failed_ = true;
        savedErrno_ = errno;
    }

    OutputStream& target_;
    bool failed_ = false;
    int savedErrno_ = 0;
};

}  // namespace quoralt
