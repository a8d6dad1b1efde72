#pragma once
// The recent-log ring: a process-wide logging sink that keeps the last 128 log
// records unformatted, so a crash report can list what was logged shortly
// before the crash.

#include <cstdint>
#include <memory>
#include <mutex>

#include <boost/circular_buffer.hpp>
#include <boost/container/static_vector.hpp>
#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

#include <radude/core/output_target.hpp>

namespace radude::crash_reports {

class CrashReportSink final : public spdlog::sinks::sink {
public:
  static constexpr std::size_t capacity = 128;

  struct Entry {
    boost::container::static_vector<char, 24> logger_name;
    std::int32_t level = 0;
    std::int64_t time = 0;  // 100-nanosecond ticks since 1970-01-01 UTC
    const char* file_name = "";
    std::uint64_t line = 0;
    fmt::basic_memory_buffer<char, 250> message;
  };

  void log(const spdlog::details::log_msg& message) override;
  void flush() override {}
  void set_pattern(const std::string&) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

  // Calls `visit(out, entry)` for every kept entry, newest first, under the
  // sink's lock (the visitor must not log).
  void for_each(CharBuffer& out, void (*visit)(CharBuffer&, const Entry&));

private:
  std::mutex mutex_;
  boost::circular_buffer<Entry> ring_;
};

// The one sink; it lives until the process ends.
std::shared_ptr<spdlog::sinks::sink> backtrace_sink();
void for_each_backtrace_entry(CharBuffer& out, void (*visit)(CharBuffer&, const CrashReportSink::Entry&));
// "[time] [logger] [level] file:line message\n".
void format_backtrace_entry(CharBuffer& out, const CrashReportSink::Entry& entry);

// What the command line's crash-report choice does to its logger: with upload,
// the upload switch is set and the ring sink is attached to the logger;
// otherwise the switch is cleared and the sink detached.
void apply_crash_report_choice(spdlog::logger& logger, bool upload);

}  // namespace radude::crash_reports
