#pragma once

#include <string>

namespace quoralt {

// Whether the page processes run confined in the engine's sandbox (bubblewrap),
// and what the user is to be told about it.
struct SandboxDecision {
    bool Confined = false;
    // One line when the sandbox was wanted but cannot run here; empty otherwise.
    std::string Notice;
};

// The environment variable that, set to "fail", makes the probe fail (for tests).
inline constexpr char SandboxProbeVariable[] = "QUORALT_SANDBOX_PROBE";

// Whether bubblewrap can build a sandbox on this machine: it runs a trivial command in
// fresh namespaces, bounded in time. WebKit would otherwise fail to start any page.
bool SandboxCanRun();

// wanted false (--no-sandbox, Sandbox = 0): unconfined, no probe, nothing said.
// Otherwise confined where the probe succeeds, and unconfined with a notice where not.
SandboxDecision DecideSandbox(bool wanted);

}  // namespace quoralt
