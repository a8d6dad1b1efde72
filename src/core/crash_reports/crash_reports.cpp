#include <radude/core/crash_reports/crash_reports.hpp>

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <random>
#include <string>

#include <boost/container_hash/hash.hpp>

#include <radude/core/version.hpp>

namespace radude::crash_reports {

namespace {

constexpr std::string_view bug_report_address = RADUDE_BUG_REPORT_ADDRESS;
constexpr std::string_view support_email_address = RADUDE_SUPPORT_EMAIL_ADDRESS;

std::uint64_t write_single_context_report(CharBuffer& out, CrashContext& context, const ReportTextOptions& options) {
  CrashContext* source = &context;
  return write_report(out, &next_single_context, &source, options);
}

}  // namespace

std::string_view os_name() { return "linux"; }
std::string_view arch_name() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#else
  return "unknown";
#endif
}

std::string_view version() {
  static const std::string text = [] {
    const auto [major, minor, patch] = version_triple();
    return fmt::format("{}.{}.{}", major, minor, patch);
  }();
  return text;
}

std::string_view product_version_line() { return version_string(); }

CrashContext* next_queued_context(void*) { return crash_state().contexts.pop(); }

CrashContext* next_single_context(void* source) {
  auto& context = *static_cast<CrashContext**>(source);
  if (context != nullptr) return std::exchange(context, nullptr);
  return crash_state().contexts.pop();
}

void write_section_heading(std::string_view title, CharBuffer& out) {
  const std::size_t length = title.size() < 78 ? title.size() : 78;
  const std::size_t before = (78 - length) / 2;
  const std::size_t after = (78 - length + 1) / 2;
  auto it = fmt::appender(out);
  fmt::format_to(it, "{:-<{}} {} {:-<{}}", "", before, title, "", after);
}

std::uint64_t trace_fingerprint(const Trace& trace) noexcept {
  std::uint64_t seed = 42;
  for (const auto& frame : trace) boost::hash_combine(seed, object_address(frame));
  return seed;
}

std::uint64_t write_report(CharBuffer& out, NextContext next, void* source, const ReportTextOptions& options) {
  auto it = fmt::appender(out);
  fmt::format_to(it, "Radude {}-{} {} has crashed. Please report this crash by either:\n\n", arch_name(),
                 os_name(), product_version_line());
  fmt::format_to(it, "- creating a bug report at {}\n- or sending us an email to {}\n", bug_report_address,
                 support_email_address);
  fmt::format_to(it,
                 "\nPlease include as much information as possible, including:\n\n"
                 "- the version and platform tag above,\n- the crash trace below,\n"
                 "- steps to reproduce the crash.\n\n"
                 "If possible, please also include the model or preferably a minimal snippet that\n"
                 "triggers the crash in case the crash trace turns out to be insufficient to\n"
                 "resolve the crash. Last few log messages may also include relevant information\n"
                 "that should be included in the report.\n");
  if (const char* context = std::getenv("RADUDE_TELEMETRY_CONTEXT"))
    fmt::format_to(it, "\nCrash report context: {}\n", context);
  if (options.system_info) {
    fmt::format_to(it, "\n");
    write_system_info(options, out);
  }

  std::optional<std::uint64_t> fingerprint;
  Trace trace;
  while (CrashContext* context = next(source)) {
    fmt::format_to(it, "\n---\n\nThread {}: ", context->thread_id());
    context->describe(out);
    fmt::format_to(it, "\n\n");
    trace.clear();
    context->trace(trace);
    format_trace(out, trace, options.colour);
    if (!fingerprint && !trace.empty()) fingerprint = trace_fingerprint(trace);
  }
  fmt::format_to(it, "\n");
  if (fingerprint) return *fingerprint;
  return std::random_device{}();
}

std::uint64_t write_terminate_report(CharBuffer& out, const ReportTextOptions& options) {
  MaybeExceptionContext context("Terminate called without an active exception",
                                "Terminate called after throwing an instance of");
  return write_single_context_report(out, context, options);
}

std::uint64_t write_signal_report(CharBuffer& out, int signal, const ReportTextOptions& options) {
  SignalContext context(signal);
  return write_single_context_report(out, context, options);
}

std::uint64_t write_message_report(CharBuffer& out, std::string_view message, const ReportTextOptions& options) {
  MaybeExceptionContext context(message, message);
  return write_single_context_report(out, context, options);
}

void write_text(OutputTarget target, std::string_view text) { target.print(OutputMessage{text, {}, false}); }

void write_crash_message(OutputTarget target, std::string_view text) {
  try {
    write_text(target, text);
    const std::shared_ptr<spdlog::logger> logger = crash_logger();
    if (!logger || !(logger->should_log(spdlog::level::critical) || logger->should_backtrace())) return;
    logger->log(spdlog::level::critical, "{}", text);
  } catch (const std::exception& error) {
    write_text(target, "Failed to write crash message to logger: ");
    write_text(target, error.what());
  }
}

void print_crash_message(std::string_view text) {
  if (stderr == nullptr) std::terminate();
  try {
    write_crash_message(stderr, text);
  } catch (...) {
    std::terminate();
  }
}

bool crash_colour_wanted() { return ::isatty(STDERR_FILENO) == 1 && !crash_logger(); }

}  // namespace radude::crash_reports
