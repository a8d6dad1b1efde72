#include <radude/core/crash_reports/crash_reports.hpp>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include <boost/container_hash/hash.hpp>
#include <boost/core/demangle.hpp>
#include <boost/stacktrace/stacktrace.hpp>
#include <fmt/color.h>

#include <radude/core/version.hpp>

namespace radude {
namespace crash_reports {

std::shared_ptr<spdlog::logger> crash_logger;

namespace {

constexpr std::string_view bug_report_address = RADUDE_BUG_REPORT_ADDRESS;
constexpr std::string_view support_email_address = RADUDE_SUPPORT_EMAIL_ADDRESS;

std::uint64_t current_thread_id() { return static_cast<std::uint64_t>(::syscall(SYS_gettid)); }

// Address of a frame relative to the object file that holds it, so the same
// crash in the same build gives the same value in every run.
std::uintptr_t object_relative_address(const boost::stacktrace::frame& frame) {
  const auto address = reinterpret_cast<std::uintptr_t>(frame.address());
  Dl_info info{};
  if (::dladdr(frame.address(), &info) != 0 && info.dli_fbase != nullptr)
    return address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  return address;
}

void write_trace(CharBuffer& out, std::span<const boost::stacktrace::frame> frames, bool colour) {
  auto it = fmt::appender(out);
  if (frames.empty()) {
    fmt::format_to(it, "(no stack trace)\n");
    return;
  }
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const auto& frame = frames[i];
    std::string name = frame.name();
    if (name.empty()) name = "??";
    fmt::format_to(it, "#{:<3} {:#018x} in ", i, reinterpret_cast<std::uintptr_t>(frame.address()));
    if (colour)
      fmt::format_to(it, "{}", fmt::styled(name, fmt::fg(fmt::rgb(0xFFD700))));
    else
      fmt::format_to(it, "{}", name);
    if (std::string file = frame.source_file(); !file.empty())
      fmt::format_to(it, " at {}:{}", file, frame.source_line());
    fmt::format_to(it, "\n");
  }
}

}  // namespace

CrashContext::CrashContext() : thread_id_(current_thread_id()) {}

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

std::string_view product_version_line() { return version_string(); }

void write_section_heading(std::string_view title, CharBuffer& out) {
  const std::size_t length = title.size() < 78 ? title.size() : 78;
  const std::size_t before = (78 - length) / 2;
  const std::size_t after = (78 - length + 1) / 2;
  auto it = fmt::appender(out);
  fmt::format_to(it, "{:-<{}} {} {:-<{}}", "", before, title, "", after);
}

std::uint64_t write_report_header(CharBuffer& out, NextContext next, void* state, std::uint32_t options) {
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
  if (options & include_system_info) {
    fmt::format_to(it, "\n");
    write_system_info(out);
  }

  std::optional<std::uint64_t> fingerprint;
  while (const CrashContext* context = next(state)) {
    fmt::format_to(it, "\n---\n\nThread {}: ", context->thread_id());
    context->write_header(out);
    fmt::format_to(it, "\n\n");
    const auto frames = context->trace();
    write_trace(out, frames, (options & colour_mask) != 0);
    if (!fingerprint && !frames.empty()) {
      std::uint64_t seed = 42;
      for (const auto& frame : frames) boost::hash_combine(seed, object_relative_address(frame));
      fingerprint = seed;
    }
  }
  fmt::format_to(it, "\n");
  if (fingerprint) return *fingerprint;
  return std::random_device{}();
}

void write_crash_message(OutputTarget target, std::string_view text) {
  target.print(OutputMessage{text, {}, false});
  const std::shared_ptr<spdlog::logger> logger = crash_logger;
  if (!logger || !logger->should_log(spdlog::level::critical)) return;
  try {
    logger->critical("{}", text);
  } catch (const std::exception& error) {
    target.print(OutputMessage{"Failed to write crash message to logger: ", {}, false});
    target.print(OutputMessage{error.what(), {}, false});
  } catch (...) {
    target.print(OutputMessage{"Failed to write crash message to logger: unknown exception", {}, false});
  }
}

}  // namespace crash_reports

struct MaybeExceptionContext::Impl {
  std::string fixed_header;
  HeaderWriter writer = nullptr;
  void* state = nullptr;
  std::string exception_description;
  std::vector<boost::stacktrace::frame> frames;
};

namespace {

std::string describe_current_exception() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return {};
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    return fmt::format("{}: {}", boost::core::demangle(typeid(error).name()), error.what());
  } catch (...) {
    return "unknown exception";
  }
}

std::vector<boost::stacktrace::frame> capture_trace() {
  boost::stacktrace::stacktrace trace;
  return {trace.begin(), trace.end()};
}

}  // namespace

MaybeExceptionContext::MaybeExceptionContext(std::string_view header) : impl_(std::make_unique<Impl>()) {
  impl_->fixed_header = header;
  impl_->exception_description = describe_current_exception();
  impl_->frames = capture_trace();
}

MaybeExceptionContext::MaybeExceptionContext(HeaderWriter writer, void* state)
    : impl_(std::make_unique<Impl>()) {
  impl_->writer = writer;
  impl_->state = state;
  impl_->exception_description = describe_current_exception();
  impl_->frames = capture_trace();
}

MaybeExceptionContext::~MaybeExceptionContext() = default;

void MaybeExceptionContext::write_header(CharBuffer& out) const {
  if (impl_->writer)
    impl_->writer(impl_->state, out);
  else
    out.append(impl_->fixed_header.data(), impl_->fixed_header.data() + impl_->fixed_header.size());
  if (!impl_->exception_description.empty())
    fmt::format_to(fmt::appender(out), " {}", impl_->exception_description);
}

std::span<const boost::stacktrace::frame> MaybeExceptionContext::trace() const { return impl_->frames; }

}  // namespace radude
