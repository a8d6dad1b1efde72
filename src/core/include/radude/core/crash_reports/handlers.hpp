#pragma once
// The process-wide crash handlers and the crash-handler thread. A crashing
// thread records a context on its own stack, hands it over through the crash
// state's queue, wakes the crash-handler thread and parks; that thread writes,
// prints, saves and (when enabled) uploads the report and ends the process
// with exit status 1.

#include <exception>

namespace radude::crash_reports {

// Installs the handlers and starts the crash-handler thread on the first call;
// later calls do nothing. Returns 0.
int ensure_handlers_installed();

// The terminate handler, for callers that need to install it again.
std::terminate_handler terminate_handler() noexcept;

// Signals that are reported: SIGABRT, SIGSEGV, SIGBUS, SIGILL and SIGFPE.
inline constexpr int crash_signals[] = {6, 11, 7, 4, 8};

}  // namespace radude::crash_reports
