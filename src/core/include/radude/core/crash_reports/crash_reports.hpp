#pragma once
// The crash report text: banner, optional telemetry context line, system
// information, one section per crash context with its trace, and the report's
// fingerprint; the crash-message writer.

#include <cstdint>
#include <memory>
#include <string_view>

#include <spdlog/logger.h>

#include <radude/core/crash_reports/contexts.hpp>
#include <radude/core/crash_reports/crash_state.hpp>
#include <radude/core/output_target.hpp>

namespace radude::crash_reports {

struct ReportTextOptions {
  bool gpu = false;           // the GPU section of the system information
  bool core_details = false;  // one line per logical processor
  bool system_info = true;    // the system-information block
  bool colour = false;        // colour the traces with terminal escapes
};

// Yields the next context of the report, or null when there is none.
using NextContext = CrashContext* (*)(void* source);

// The crash state's queue as a context source (`source` is unused).
CrashContext* next_queued_context(void* source);
// A single given context, then the crash state's queue: `source` points to a
// CrashContext* that is cleared by the first call.
CrashContext* next_single_context(void* source);

// Appends the report text; returns the fingerprint of the first non-empty
// trace, or a random number when no context had a frame.
std::uint64_t write_report(CharBuffer& out, NextContext next, void* source, const ReportTextOptions& options);

// The fingerprint of a trace: the object addresses of its frames combined
// into the seed 42.
std::uint64_t trace_fingerprint(const Trace& trace) noexcept;

// Reports of one context built on the calling thread.
std::uint64_t write_terminate_report(CharBuffer& out, const ReportTextOptions& options);
std::uint64_t write_signal_report(CharBuffer& out, int signal, const ReportTextOptions& options);
std::uint64_t write_message_report(CharBuffer& out, std::string_view message, const ReportTextOptions& options);

// The system-information block (CPU, OS, optional GPU, RAM sections).
void write_system_info(const ReportTextOptions& options, CharBuffer& out);

// An 80-column heading line "---- title ----" (for titles of up to 78 bytes).
void write_section_heading(std::string_view title, CharBuffer& out);

// Writes a text to the target and, when a crash logger is set and lets
// critical messages through, logs it there too.
void write_crash_message(OutputTarget target, std::string_view text);
// Writes a text to the target only.
void write_text(OutputTarget target, std::string_view text);
// Writes a text to standard error and the crash logger.
void print_crash_message(std::string_view text);

// Colour is used when standard error is a terminal and no crash logger is set.
bool crash_colour_wanted();

// "major.minor.patch".
std::string_view version();
// The version and the build's commit id in parentheses.
std::string_view product_version_line();
std::string_view os_name();
std::string_view arch_name();

}  // namespace radude::crash_reports
