// Crash reporting in the `core` module: the handlers are armed when the module
// is loaded, and `_internal.crash` (for tests only) crashes the process on
// purpose.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/logger.h>

#include <radude/core/crash_reports/crash_state.hpp>
#include <radude/core/crash_reports/handlers.hpp>
#include <radude/core/crash_reports/ring_sink.hpp>

namespace py = pybind11;

namespace {

// The pointer is read through a volatile so the compiler cannot see it is null.
int* volatile null_target = nullptr;

[[gnu::noinline]] void dereference_null() { *null_target = 1; }

[[gnu::noinline]] void escape_exception() noexcept(false) {
  // An exception that leaves a thread's function ends in std::terminate.
  std::thread([] { throw std::runtime_error("escaped on purpose"); }).join();
}

void crash(const std::string& kind, const std::vector<std::string>& log_lines) {
  auto logger = std::make_shared<spdlog::logger>("test", radude::crash_reports::backtrace_sink());
  for (const auto& line : log_lines) logger->info("{}", line);
  if (kind == "abort") std::abort();
  if (kind == "null") dereference_null();
  if (kind == "exception") escape_exception();
  throw std::invalid_argument("unknown crash kind: " + kind);
}

}  // namespace

void register_crash_reporting(py::module_& internal) {
  radude::crash_reports::ensure_handlers_installed();
  internal.def(
      "crash",
      [](const std::string& kind, const std::vector<std::string>& log_lines) {
        py::gil_scoped_release release;
        crash(kind, log_lines);
      },
      py::arg("kind"), py::arg("log_lines") = std::vector<std::string>{},
      "Crash the process: kind is \"abort\", \"null\" or \"exception\" (for tests).");
}
