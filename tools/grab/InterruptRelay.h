#pragma once

#include <functional>

namespace quoralt {

// Runs work in a child process of a process group of its own and returns its exit
// status (1 when it did not exit normally). Ctrl+C at a terminal reaches the whole
// foreground group, and WebKit's helper processes would die of it in the middle of a
// page; here only this process gets it, and passes SIGINT and SIGTERM (SIGHUP as
// SIGTERM) on to the child alone, which then ends its run in order.
int RunWithInterruptRelay(const std::function<int()>& work);

}  // namespace quoralt
