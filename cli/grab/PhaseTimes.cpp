/*
 * Adds up the time spent in named phases and writes the totals as text for people, as JSON, or in
 * a compact form that DecodePhases reads back. The compact form holds whole milliseconds, so finer
 * fractions are lost on the way. It does not escape names, which therefore must not contain a
 * comma or an equals sign.
 */
#include "cli/grab/PhaseTimes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace quoralt {
namespace {

// The cast cuts off the fraction, so adding a half rounds to nearest for values from zero up:
// 0.2106 s gives 211.
long long Millis(double seconds) { return static_cast<long long>(seconds * 1000 + 0.5); }

// Milliseconds written out by hand: a decimal comma of the user's locale is no JSON.
std::string SecondsDecimal(double seconds) {
    const long long millis = Millis(seconds);
    char text[32];
    // The padding keeps the zeros after the point: 1005 ms becomes "1.005".
    std::snprintf(text, sizeof text, "%lld.%03lld", millis / 1000, millis % 1000);
    return text;
}

}  // namespace

void PhaseClock::MarkAt(const std::string& phase, Clock::time_point at) {
    const double seconds = std::max(0.0, std::chrono::duration<double>(at - last_).count());
    // Never moves back, or time would count twice: after a mark at 5 s, one at 3 s adds 0, and the
    // next at 6 s adds 1.
    last_ = std::max(last_, at);
    const auto known = std::find_if(phases_.begin(), phases_.end(),
                                    [&](const PhaseTime& each) { return each.Name == phase; });
    if (known != phases_.end()) {
        known->Seconds += seconds;
    } else {
        phases_.push_back(PhaseTime{phase, seconds});
    }
}

std::string PhasesText(const std::vector<PhaseTime>& phases) {
    std::string text;
    for (const PhaseTime& phase : phases) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, " %.2f s", phase.Seconds);
        text += (text.empty() ? "" : ", ") + phase.Name + seconds;
    }
    return text;
}

std::string PhasesJson(const std::vector<PhaseTime>& phases) {
    std::string json;
    for (const PhaseTime& phase : phases) {
        // Phase names are our own plain words: nothing in them needs escaping.
        json += (json.empty() ? "{\"" : ",\"") + phase.Name + "\":" + SecondsDecimal(phase.Seconds);
    }
    return json.empty() ? "{}" : json + "}";
}

std::string EncodePhases(const std::vector<PhaseTime>& phases) {
    std::string text;
    for (const PhaseTime& phase : phases) {
        text += (text.empty() ? "" : ",") + phase.Name + "=" + std::to_string(Millis(phase.Seconds));
    }
    return text;
}

std::vector<PhaseTime> DecodePhases(const std::string& text) {
    std::vector<PhaseTime> phases;
    std::size_t start = 0;
    while (start < text.size()) {
        // Without a further comma, find gives npos and min turns it into the end of the text;
        // start then passes the end and the loop stops.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string part = text.substr(start, comma - start);
        const std::size_t equals = part.find('=');
        // From "load=210,=5,x" only load is kept, as 0.21 s; a value without digits reads as 0.
        if (equals != std::string::npos && equals > 0) {
            phases.push_back(PhaseTime{part.substr(0, equals),
                                       static_cast<double>(std::atoll(part.c_str() + equals + 1)) / 1000});
        }
        start = comma + 1;
    }
    return phases;
}

}  // namespace quoralt
