#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace quoralt {

// One phase of an address (load, consent, drawing...) and the seconds it took.
struct PhaseTime {
    std::string Name;
    double Seconds = 0;
};

// Times the phases of an address one after another, for --timings: each mark ends
// the phase running and names it, so the phases add up to the time marked. A phase
// marked again adds up, and keeps its first place.
class PhaseClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit PhaseClock(Clock::time_point start = Clock::now()) : last_(start) {}

    void Mark(const std::string& phase) { MarkAt(phase, Clock::now()); }
    // As Mark, up to a moment already passed; one before the last mark counts nothing.
    void MarkAt(const std::string& phase, Clock::time_point at);
    const std::vector<PhaseTime>& Phases() const { return phases_; }

private:
    Clock::time_point last_;
    std::vector<PhaseTime> phases_;
};

// "load 0.21 s, consent 0.00 s, drawing 0.20 s".
std::string PhasesText(const std::vector<PhaseTime>& phases);
// {"load":0.210,"consent":0.000}: seconds to the millisecond.
std::string PhasesJson(const std::vector<PhaseTime>& phases);
// "load=210,consent=0" in milliseconds, for a worker's record, and back; a part that
// does not read is left out.
std::string EncodePhases(const std::vector<PhaseTime>& phases);
std::vector<PhaseTime> DecodePhases(const std::string& text);

}  // namespace quoralt
