#include <radude/core/crash_reports/contexts.hpp>

#include <dlfcn.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <boost/core/demangle.hpp>
#include <boost/stacktrace/safe_dump_to.hpp>
#include <fmt/color.h>

namespace radude {
namespace crash_reports {

namespace {

std::uint64_t current_thread_id() noexcept { return static_cast<std::uint64_t>(::syscall(SYS_gettid)); }

constexpr int snippet_context = 3;

// Lines [line - context, line + context] of a source file, the frame's own
// line marked.
void write_snippet(CharBuffer& out, const std::string& file, std::size_t line, bool colour) {
  if (line == 0) return;
  std::ifstream in(file);
  if (!in) return;
  const std::size_t first = line > snippet_context ? line - snippet_context : 1;
  const std::size_t last = line + snippet_context;
  std::string text;
  auto it = fmt::appender(out);
  for (std::size_t number = 1; number <= last && std::getline(in, text); ++number) {
    if (number < first) continue;
    const bool own = number == line;
    if (own && colour)
      fmt::format_to(it, "{}", fmt::styled(fmt::format("    > {:>5}: {}\n", number, text), fmt::fg(fmt::rgb(0xFFD700))));
    else
      fmt::format_to(it, "    {} {:>5}: {}\n", own ? '>' : ' ', number, text);
  }
}

}  // namespace

void RawFrames::capture(std::size_t skip) noexcept {
  // safe_dump_to walks the stack with the unwinder only: no allocation.
  const std::size_t size = boost::stacktrace::safe_dump_to(skip + 1, frames, sizeof frames);
  count = size < capacity ? size : capacity;
  while (count > 0 && frames[count - 1] == nullptr) --count;
}

void RawFrames::resolve(Trace& out) const {
  out.clear();
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.emplace_back(frames[i]);
}

CrashContext::CrashContext() noexcept : thread_id_(current_thread_id()) {}

std::string_view signal_name(int signal) noexcept {
  switch (signal) {
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    default: return "<unknown>";
  }
}

SignalContext::SignalContext(int signal) noexcept : signal_(signal) { frames_.capture(1); }

void SignalContext::describe(CharBuffer& out) const {
  fmt::format_to(fmt::appender(out), "Signal {} (0x{:x}) was raised", signal_name(signal_), signal_);
}

void SignalContext::trace(Trace& out) { frames_.resolve(out); }

void describe_exception(const std::exception_ptr& exception, CharBuffer& out) {
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& error) {
    fmt::format_to(fmt::appender(out), "{}: {}", boost::core::demangle(typeid(error).name()), error.what());
  } catch (...) {
    fmt::format_to(fmt::appender(out), "<unknown>");
  }
}

std::string_view shown_symbol(std::string_view symbol) noexcept {
  const auto blank = symbol.rfind(' ');
  if (blank != std::string_view::npos && blank != 0 && symbol[blank - 1] == '+') return {};
  return symbol;
}

std::uintptr_t object_address(const boost::stacktrace::frame& frame) noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(frame.address());
  Dl_info info{};
  if (::dladdr(frame.address(), &info) != 0 && info.dli_fbase != nullptr)
    return address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  return address;
}

void format_trace(CharBuffer& out, const Trace& trace, bool colour) {
  auto it = fmt::appender(out);
  fmt::format_to(it, "Stack trace (most recent call first):\n");
  if (trace.empty()) {
    fmt::format_to(it, "<empty trace>\n");
    return;
  }
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const auto& frame = trace[i];
    const std::string name = frame.name();
    std::string_view symbol = shown_symbol(name);
    fmt::format_to(it, "#{:<3} {:#018x}", i, object_address(frame));
    if (!symbol.empty()) {
      fmt::format_to(it, " in ");
      if (colour)
        fmt::format_to(it, "{}", fmt::styled(symbol, fmt::fg(fmt::rgb(0xFFD700))));
      else
        fmt::format_to(it, "{}", symbol);
    }
    const std::string file = frame.source_file();
    const std::size_t line = file.empty() ? 0 : frame.source_line();
    if (!file.empty()) {
      fmt::format_to(it, "\n      at {}:{}", file, line);
    } else {
      Dl_info info{};
      if (::dladdr(frame.address(), &info) != 0 && info.dli_fname != nullptr && *info.dli_fname != '\0')
        fmt::format_to(it, "\n      in {}", info.dli_fname);
    }
    fmt::format_to(it, "\n");
    if (!file.empty()) write_snippet(out, file, line, colour);
  }
}

void format_stack_trace(CharBuffer& out, std::size_t skip, bool colour) {
  RawFrames frames;
  frames.capture(skip + 1);
  Trace trace;
  frames.resolve(trace);
  format_trace(out, trace, colour);
}

void print_stack_trace(std::FILE* file, std::size_t skip) {
  fmt::memory_buffer out;
  format_stack_trace(out, skip + 1, ::isatty(::fileno(file)) == 1);
  std::fwrite(out.data(), 1, out.size(), file);
}

}  // namespace crash_reports

MaybeExceptionContext::MaybeExceptionContext(std::string_view without_exception,
                                             std::string_view with_exception) noexcept
    : exception_(std::current_exception()) {
  text_ = exception_ ? with_exception : without_exception;
  frames_.capture(1);
}

MaybeExceptionContext::MaybeExceptionContext(Describer describer, void* data) noexcept
    : describer_(describer), data_(data), exception_(std::current_exception()) {
  frames_.capture(1);
}

void MaybeExceptionContext::describe(CharBuffer& out) const {
  if (describer_ != nullptr) describer_(data_, out);
  out.append(text_.data(), text_.data() + text_.size());
  if (exception_) {
    out.push_back(' ');
    crash_reports::describe_exception(exception_, out);
  }
}

void MaybeExceptionContext::trace(crash_reports::Trace& out) {
  frames_.resolve(out);
  frames_.count = 0;
}

}  // namespace radude
