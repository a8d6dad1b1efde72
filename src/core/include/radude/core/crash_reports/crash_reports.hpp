#pragma once
// The crash reporter's report text, as far as contract failures and report
// lines need it: thread contexts, the report header writer, the crash-message
// writer and the section headings of the system-information block.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include <boost/stacktrace/frame.hpp>
#include <spdlog/logger.h>

#include <radude/core/output_target.hpp>

namespace radude {
namespace crash_reports {

// One thread's part of a crash report: its thread id, a header and a trace.
class CrashContext {
public:
  virtual ~CrashContext() = default;
  virtual void write_header(CharBuffer& out) const = 0;
  virtual std::span<const boost::stacktrace::frame> trace() const = 0;

  std::uint64_t thread_id() const noexcept { return thread_id_; }

protected:
  CrashContext();

private:
  std::uint64_t thread_id_;
};

// Option word of write_report_header.
inline constexpr std::uint32_t include_system_info = 1u << 16;
inline constexpr std::uint32_t colour_trace = 1u << 24;
inline constexpr std::uint32_t colour_mask = 0xFF000000u;

// Yields the next context of the report, or null when there is none.
using NextContext = const CrashContext* (*)(void* state);

// Writes the report text (banner, optional telemetry context, optional system
// information, one section per context, final line feed). Returns a value
// identifying the report: a fingerprint of the first non-empty trace.
std::uint64_t write_report_header(CharBuffer& out, NextContext next, void* state, std::uint32_t options);

// The system-information block (CPU, OS and RAM sections).
void write_system_info(CharBuffer& out);

// An 80-column heading line "---- title ----" (for titles of up to 78 bytes).
void write_section_heading(std::string_view title, CharBuffer& out);

// Writes a finished report text to the target and, when a crash logger is set
// and lets critical messages through, logs it there too.
void write_crash_message(OutputTarget target, std::string_view text);

// The crash reporter's logger; empty until the crash reporter installs one.
extern std::shared_ptr<spdlog::logger> crash_logger;

std::string_view product_version_line();
std::string_view os_name();
std::string_view arch_name();

}  // namespace crash_reports

// The context of the calling thread: a header (fixed text or a callback that
// writes it) and a stack trace. When an exception is in flight, the header is
// followed by a blank and a description of the exception.
class MaybeExceptionContext final : public crash_reports::CrashContext {
public:
  using HeaderWriter = void (*)(void* state, CharBuffer& out);

  explicit MaybeExceptionContext(std::string_view header);
  MaybeExceptionContext(HeaderWriter writer, void* state);
  ~MaybeExceptionContext() override;

  void write_header(CharBuffer& out) const override;
  std::span<const boost::stacktrace::frame> trace() const override;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace radude
