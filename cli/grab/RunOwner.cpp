#include "cli/grab/RunOwner.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <optional>

#include "base/Error.h"
#include "cli/grab/RunReport.h"
#include "output/AddressList.h"

namespace quoralt {
namespace {

using Steady = std::chrono::steady_clock;

// Workers told to stop get this long to end in order before their groups are ended.
constexpr std::chrono::seconds StopGrace{3};

// One worker process and what the owner knows of it.
struct Worker {
    int Pid = -1;
    int Channel = -1;
    std::unique_ptr<LineReader> Reader;
    bool Ready = false;
    bool Ended = false;    // told End, or told to stop
    bool Waiting = false;  // ready, with no address yet in a run that grows
    std::optional<FedAddress> Current;
    std::string Stage = "starting the browser";
    Steady::time_point Deadline;
    double AddressStarted = 0;
};

double Now() { return std::chrono::duration<double>(Steady::now().time_since_epoch()).count(); }

void Send(const Worker& worker, const std::string& line) {
    const std::string text = line + "\n";
    // A worker that is gone raises no SIGPIPE; its end is noticed by waitpid.
    ::send(worker.Channel, text.data(), text.size(), MSG_NOSIGNAL);
}

// Why a worker's address ended without its record.
std::string WorkerEnd(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = sigabbrev_np(signal);
        return "the browser's worker was ended by signal " + std::to_string(signal) + " (SIG" +
               (name != nullptr ? name : "?") + ")" + (signal == SIGKILL ? "; out of memory?" : "");
    }
    return "the browser's worker ended with status " +
           std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

class Owner {
public:
    Owner(const OwnedRun& run, RunResults& results) : run_(run), results_(results) {
        for (const FedAddress& address : run.Addresses) {
            AddCaptures(address);
        }
    }

    int Run(bool& stopped) {
        signals_ = RelaySignals();
        if (signals_ < 0) {
            std::fprintf(stderr, "quoralt-grab: cannot start the workers: %s\n", std::strerror(errno));
            return 1;
        }
        // No browser is started for addresses done before, nor more than are left.
        std::erase_if(pending_, [&](const FedAddress& address) { return SettledBefore(address); });
        // A run that grows soon has work for every worker: they start with the first.
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(run_.Jobs),
                                                        run_.Follow ? run_.PlannedCount : pending_.size());
        for (std::size_t i = 0; i < count; ++i) {
            if (!Start()) {
                fatal_ = 1;
                break;
            }
        }
        while (!workers_.empty()) {
            Reap();
            EndOverdue();
            FeedWaiting();
            if (workers_.empty()) {
                break;
            }
            Wait();
        }
        results_.Flush();
        stopped = stopping_;
        if (fatal_) {
            return *fatal_;
        }
        return allCaptured_ && pending_.empty() && !stopping_ ? 0 : 1;
    }

private:
    int Views() const { return static_cast<int>(std::max<std::size_t>(run_.Viewports.size(), 1)); }

    // An address at each size; in a run that grows, at its first size only, until
    // its record tells whether the page is one to capture.
    void AddCaptures(const FedAddress& address) {
        const int views = run_.Follow ? 1 : Views();
        for (int view = 0; view < views; ++view) {
            pending_.push_back(FedAddress{address.Number, address.Address, view});
        }
    }

    // In a run that grows: the other sizes of a page whose first size has ended. A page
    // left out for what it is (a download, a page taken already) is left out at each.
    void FollowOtherSizes(const AddressReport& first) {
        const bool leftOut = first.Skipped && first.Destination.empty();
        std::vector<AddressReport> copies;
        for (int view = Views() - 1; view >= 1; --view) {
            if (leftOut) {
                AddressReport copy;
                copy.Number = first.Number;
                copy.Address = first.Address;
                copy.View = view;
                copy.Viewport = ViewportText(view);
                copy.Skipped = true;
                copy.ErrorKind = first.ErrorKind;
                copy.Reason = first.Reason;
                copy.HttpStatus = first.HttpStatus;
                copy.FinalAddress = first.FinalAddress;
                copy.Depth = first.Depth;
                copy.FoundOn = first.FoundOn;
                copies.push_back(std::move(copy));
            } else {
                // Soon after its first size, so a PDF's finished pages wait on disk briefly.
                pending_.push_front(FedAddress{first.Number, first.Address, view});
            }
        }
        for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
            Take(std::move(*copy));
        }
    }

    std::string ViewportText(int view) const {
        return view >= 0 && static_cast<std::size_t>(view) < run_.Viewports.size()
                   ? run_.Viewports[static_cast<std::size_t>(view)].Text()
                   : std::string();
    }

    bool Start() {
        std::vector<std::string> arguments{std::to_string(ordinal_++), std::to_string(run_.PlannedCount),
                                           run_.HandOverFolder};
        arguments.insert(arguments.end(), run_.WorkerArguments.begin(), run_.WorkerArguments.end());
        const std::optional<StartedWorker> started =
            StartWorker(run_.WorkerProgram, arguments, run_.HandOver);
        if (!started) {
            return false;
        }
        auto worker = std::make_unique<Worker>();
        worker->Pid = started->Pid;
        worker->Channel = started->Channel;
        worker->Reader = std::make_unique<LineReader>(started->Channel);
        worker->Deadline = Steady::now() + run_.Bounds.StartUp;
        workers_.push_back(std::move(worker));
        return true;
    }

    // Takes the record of an address done before, if it was.
    bool SettledBefore(const FedAddress& address) {
        if (!run_.DoneBefore) {
            return false;
        }
        std::optional<AddressReport> record = run_.DoneBefore(address);
        if (!record) {
            return false;
        }
        Take(std::move(*record));
        return true;
    }

    // The next address for a worker that is free, or End.
    void Feed(Worker& worker) {
        while (!stopping_ && !fatal_ && !pending_.empty() && SettledBefore(pending_.front())) {
            pending_.pop_front();
        }
        if (!stopping_ && !fatal_ && (MayGrow() || (!pending_.empty() && MustPause()))) {
            if (pending_.empty() || MustPause()) {
                // Addresses may yet come, or the site asked for a pause: it waits.
                worker.Waiting = true;
                worker.Deadline = Steady::time_point::max();
                return;
            }
        }
        if (stopping_ || fatal_ || pending_.empty()) {
            Send(worker, End);
            worker.Ended = true;
            worker.Deadline = Steady::now() + run_.Bounds.Finish;
            return;
        }
        worker.Waiting = false;
        worker.Current = pending_.front();
        pending_.pop_front();
        worker.Stage = "loading";
        worker.AddressStarted = Now();
        worker.Deadline = Steady::now() + run_.Bounds.PerAddress;
        Send(worker, AddressMessage(*worker.Current));
    }

    bool InFlight() const {
        return std::any_of(workers_.begin(), workers_.end(),
                           [](const auto& worker) { return worker->Current.has_value(); });
    }
    // With a pace, one address at a time, the next a pace after the last one ended:
    // the site then never has two requests of ours closer than that.
    Steady::time_point NextFeed() const { return lastEnd_ + run_.Pace; }
    bool MustPause() const {
        return run_.Pace > std::chrono::milliseconds::zero() && (InFlight() || Steady::now() < NextFeed());
    }

    // Whether records still out may lead to further addresses.
    bool MayGrow() const { return run_.Follow && InFlight(); }

    // Workers waiting get the addresses that came, or End once none can come.
    void FeedWaiting() {
        for (auto& worker : workers_) {
            if (worker->Waiting && !worker->Ended) {
                worker->Waiting = false;
                Feed(*worker);
            }
        }
    }

    void Take(AddressReport record) {
        lastEnd_ = Steady::now();
        if (run_.Follow) {
            for (FedAddress& found : run_.Follow(record)) {
                results_.Expect(found.Number);
                AddCaptures(found);
            }
        }
        // An address skipped for its file from an earlier run is done.
        allCaptured_ = allCaptured_ && (record.Captured || record.Skipped);
        std::optional<AddressReport> first;
        if (run_.Follow && record.View == 0 && Views() > 1) {
            first = record;
        }
        results_.Take(std::move(record));
        if (first) {
            FollowOtherSizes(*first);
        }
    }

    // The address a worker held ends without the worker's record.
    void Abandon(Worker& worker, const std::string& kind, const std::string& reason) {
        if (!worker.Current) {
            return;
        }
        AddressReport record;
        record.Number = worker.Current->Number;
        record.Address = worker.Current->Address;
        record.View = worker.Current->View;
        record.Viewport = ViewportText(record.View);
        record.ErrorKind = kind;
        record.Reason = reason;
        record.Seconds = Now() - worker.AddressStarted;
        record.Attempts = 1;
        worker.Current.reset();
        Take(std::move(record));
    }

    void Hear(Worker& worker, const std::string& line) {
        if (line == Ready) {
            worker.Ready = true;
            Feed(worker);
        } else if (line.rfind("address ", 0) == 0) {
            // Each attempt of the address has its own bound.
            worker.Deadline = Steady::now() + run_.Bounds.PerAddress;
            worker.Stage = "loading";
        } else if (line.rfind("stage ", 0) == 0) {
            worker.Stage = line.substr(6);
        } else if (line.rfind(RecordPrefix, 0) == 0) {
            try {
                AddressReport record = DecodeRecord(line.substr(std::strlen(RecordPrefix)));
                worker.Current.reset();
                Take(std::move(record));
            } catch (const std::exception& error) {
                Abandon(worker, ErrorKinds::ProcessEnded, error.what());
            }
            if (!worker.Ended) {
                Feed(worker);
            }
        }
    }

    void Listen(Worker& worker) {
        while (worker.Reader->Read([&](const std::string& line) { Hear(worker, line); })) {
            pollfd more{worker.Channel, POLLIN, 0};
            if (::poll(&more, 1, 0) <= 0 || (more.revents & POLLIN) == 0) {
                break;
            }
        }
    }

    // Workers that ended: what they said last is heard, an address they held fails, and
    // a fresh worker takes the rest.
    void Reap() {
        for (auto it = workers_.begin(); it != workers_.end();) {
            Worker& worker = **it;
            int status = 0;
            if (::waitpid(worker.Pid, &status, WNOHANG) != worker.Pid) {
                ++it;
                continue;
            }
            Listen(worker);
            ::close(worker.Channel);
            // Its page processes go with it.
            ::kill(-worker.Pid, SIGKILL);
            const bool startedUp = worker.Ready;
            if (stopping_) {
                Abandon(worker, ErrorKinds::Stopped, "Stopped before the capture was saved");
            } else {
                Abandon(worker, ErrorKinds::ProcessEnded, "No result: " + WorkerEnd(status));
            }
            it = workers_.erase(it);
            if (!startedUp && !stopping_ && !fatal_) {
                // It could not start (it said why): no other worker would either.
                fatal_ = WIFEXITED(status) && WEXITSTATUS(status) != 0 ? WEXITSTATUS(status) : 1;
                StopAll(SIGTERM);
            } else if (!stopping_ && !fatal_ && !pending_.empty() && Busy() < pending_.size()) {
                if (!Start()) {
                    fatal_ = 1;
                }
            }
        }
    }

    std::size_t Busy() const {
        std::size_t busy = 0;
        for (const auto& worker : workers_) {
            busy += worker->Ended ? 0 : 1;
        }
        return busy;
    }

    void EndOverdue() {
        const auto now = Steady::now();
        for (auto& worker : workers_) {
            if (now < worker->Deadline) {
                continue;
            }
            if (!worker->Ready && !stopping_) {
                std::fprintf(stderr, "quoralt-grab: the browser did not start within %lld s\n",
                             static_cast<long long>(run_.Bounds.StartUp.count()));
            }
            const std::string where =
                worker->Current ? "No answer within " + std::to_string(run_.Bounds.PerAddress.count()) +
                                      " s while " + worker->Stage + "; its worker was ended"
                                : std::string();
            if (worker->Current && !stopping_) {
                Abandon(*worker, ErrorKinds::Timeout, where);
                // Its start-up is over: a fresh one may take the rest.
                worker->Ready = true;
            }
            ::kill(-worker->Pid, SIGKILL);
            worker->Deadline = now + std::chrono::seconds(5);  // reaped as soon as it is gone
        }
    }

    void StopAll(int signal) {
        for (auto& worker : workers_) {
            ::kill(signal == SIGKILL ? -worker->Pid : worker->Pid, signal);
            worker->Ended = true;
            const auto bound = Steady::now() + (signal == SIGKILL ? std::chrono::seconds(5) : StopGrace);
            worker->Deadline = std::min(worker->Deadline, bound);
            if (signal != SIGKILL) {
                worker->Deadline = bound;
            }
        }
    }

    void Wait() {
        std::vector<pollfd> waits{{signals_, POLLIN, 0}};
        for (const auto& worker : workers_) {
            waits.push_back({worker->Channel, POLLIN, 0});
        }
        auto nearest = Steady::now() + std::chrono::seconds(1);
        for (const auto& worker : workers_) {
            nearest = std::min(nearest, worker->Deadline);
        }
        // A worker waiting out the site's pause is fed when it ends.
        const bool paused =
            std::any_of(workers_.begin(), workers_.end(), [](const auto& w) { return w->Waiting; });
        if (paused && !pending_.empty() && !InFlight() && NextFeed() > Steady::now()) {
            nearest = std::min(nearest, NextFeed());
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Steady::now());
        results_.ShowProgress();
        if (::poll(waits.data(), waits.size(), static_cast<int>(std::max<long>(left.count(), 0))) <= 0) {
            return;
        }
        for (std::size_t i = 0; i < workers_.size(); ++i) {
            if ((waits[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                Listen(*workers_[i]);
            }
        }
        unsigned char caught[64];
        const ssize_t count = (waits[0].revents & POLLIN) != 0 ? ::read(signals_, caught, sizeof caught) : 0;
        for (ssize_t i = 0; i < count; ++i) {
            if (caught[i] == SIGCHLD) {
                continue;
            }
            if (!stopping_) {
                // No further address; the captures in flight are abandoned.
                stopping_ = true;
                StopAll(SIGTERM);
            } else {
                StopAll(SIGKILL);  // asked again: at once
            }
        }
    }

    const OwnedRun& run_;
    RunResults& results_;
    std::deque<FedAddress> pending_;
    std::vector<std::unique_ptr<Worker>> workers_;
    int signals_ = -1;
    int ordinal_ = 0;
    bool stopping_ = false;
    bool allCaptured_ = true;
    // When the last address ended; a paced run's next waits the pace after it.
    Steady::time_point lastEnd_{};
    std::optional<int> fatal_;
};

}  // namespace

int RunOwnedAddresses(const OwnedRun& run, RunResults& results, bool& stopped) {
    Owner owner(run, results);
    return owner.Run(stopped);
}

}  // namespace quoralt
