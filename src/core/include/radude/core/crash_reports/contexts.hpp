#pragma once
// Crash contexts: what a failing thread leaves behind for the report (its
// thread id, a one-line description and the stack trace). Contexts are built
// on the crashing thread without allocating or locking: they keep raw frame
// addresses, and the exception being handled as an exception pointer, and
// resolve both only when the report is written on another thread.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include <boost/stacktrace/frame.hpp>

#include <radude/core/output_target.hpp>

namespace radude {
namespace crash_reports {

using Trace = std::vector<boost::stacktrace::frame>;

// Raw return addresses captured with an async-signal-safe walk.
struct RawFrames {
  static constexpr std::size_t capacity = 100;
  void capture(std::size_t skip) noexcept;
  void resolve(Trace& out) const;

  boost::stacktrace::frame::native_frame_ptr_t frames[capacity]{};
  std::size_t count = 0;
};

class CrashContext {
public:
  CrashContext(const CrashContext&) = delete;
  CrashContext& operator=(const CrashContext&) = delete;

  // Appends the one-line description.
  virtual void describe(CharBuffer& out) const = 0;
  // Stores the stack trace into `out`.
  virtual void trace(Trace& out) = 0;

  std::uint64_t thread_id() const noexcept { return thread_id_; }

protected:
  CrashContext() noexcept;
  ~CrashContext() = default;

private:
  std::uint64_t thread_id_;
};

// A fatal signal: "Signal SIGSEGV (0xb) was raised".
class SignalContext final : public CrashContext {
public:
  explicit SignalContext(int signal) noexcept;
  void describe(CharBuffer& out) const override;
  void trace(Trace& out) override;
  int signal() const noexcept { return signal_; }

private:
  int signal_;
  RawFrames frames_;
};

std::string_view signal_name(int signal) noexcept;

}  // namespace crash_reports

// A failure that may happen while an exception is being handled. Its
// description is a fixed text (one for "no exception", one for "an exception
// is being handled") or written by a describer when the report is written;
// either is followed by a blank and the exception's type and message when an
// exception is being handled.
class MaybeExceptionContext final : public crash_reports::CrashContext {
public:
  using Describer = void (*)(void* data, CharBuffer& out);

  MaybeExceptionContext(std::string_view without_exception, std::string_view with_exception) noexcept;
  MaybeExceptionContext(Describer describer, void* data) noexcept;

  void describe(CharBuffer& out) const override;
  // Gives the trace once; a second call gives an empty trace.
  void trace(crash_reports::Trace& out) override;

private:
  Describer describer_ = nullptr;
  void* data_ = nullptr;
  std::string_view text_;
  std::exception_ptr exception_;
  crash_reports::RawFrames frames_;
};

namespace crash_reports {

// Appends "<type>: <message>" for an exception, "<unknown>" for anything
// that is not a std::exception.
void describe_exception(const std::exception_ptr& exception, CharBuffer& out);

// Formats a trace: one line per frame with its object-relative address,
// symbol and source location, and 3 lines of source around it when the file is
// readable.
void format_trace(CharBuffer& out, const Trace& trace, bool colour);

// The symbol shown for a frame: a "name + offset" symbol is dropped.
std::string_view shown_symbol(std::string_view symbol) noexcept;

// Address of a frame relative to the object file that holds it.
std::uintptr_t object_address(const boost::stacktrace::frame& frame) noexcept;

// Captures the calling thread's stack (skipping `skip` frames) and formats it.
void format_stack_trace(CharBuffer& out, std::size_t skip, bool colour);
void print_stack_trace(std::FILE* file, std::size_t skip);

}  // namespace crash_reports
}  // namespace radude
