#include <radude/core/crash_reports/ring_sink.hpp>

#include <algorithm>
#include <chrono>

#include <fmt/chrono.h>
#include <spdlog/logger.h>

#include <radude/core/crash_reports/crash_state.hpp>

namespace radude::crash_reports {
namespace {

CrashReportSink& sink_instance() {
  static CrashReportSink* sink = new CrashReportSink();  // lives until exit, like the log records' sources
  return *sink;
}

// JSON-RPC trace lines carry the whole message after their first line; only
// that first line is kept.
std::string_view kept_text(std::string_view text) {
  if (text.size() >= 3 && (text.starts_with("-->") || text.starts_with("<--"))) {
    const auto end = text.find_first_of("\r\n");
    if (end != std::string_view::npos) return text.substr(0, end);
  }
  return text;
}

}  // namespace

void CrashReportSink::log(const spdlog::details::log_msg& record) {
  if (crash_state().crash_flag.load() == CrashFlag::crashed) return;
  const std::string_view text = kept_text(std::string_view(record.payload.data(), record.payload.size()));
  const std::lock_guard lock(mutex_);
  if (ring_.capacity() == 0) ring_.set_capacity(capacity);
  if (ring_.full()) {
    // Reuse the oldest slot in place: rotate it to the back.
    ring_.rotate(ring_.begin() + 1);
  } else {
    ring_.push_back(Entry{});
  }
  Entry& entry = ring_.back();
  const std::string_view name(record.logger_name.data(), record.logger_name.size());
  entry.logger_name.assign(name.begin(), name.begin() + std::min<std::size_t>(name.size(), 24));
  entry.level = static_cast<std::int32_t>(record.level);
  entry.time = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
                   record.time.time_since_epoch())
                   .count();
  entry.file_name = record.source.filename != nullptr ? record.source.filename : "";
  entry.line = record.source.line < 0 ? 0 : static_cast<std::uint64_t>(record.source.line);
  entry.message.clear();
  entry.message.append(text.data(), text.data() + text.size());
}

void CrashReportSink::for_each(CharBuffer& out, void (*visit)(CharBuffer&, const Entry&)) {
  const std::lock_guard lock(mutex_);
  for (auto it = ring_.rbegin(); it != ring_.rend(); ++it) visit(out, *it);
}

std::shared_ptr<spdlog::sinks::sink> backtrace_sink() {
  return std::shared_ptr<spdlog::sinks::sink>(&sink_instance(), [](spdlog::sinks::sink*) {});
}

void for_each_backtrace_entry(CharBuffer& out, void (*visit)(CharBuffer&, const CrashReportSink::Entry&)) {
  sink_instance().for_each(out, visit);
}

void format_backtrace_entry(CharBuffer& out, const CrashReportSink::Entry& entry) {
  static constexpr std::string_view level_names[] = {"trace", "debug",    "info", "warning",
                                                     "error", "critical", "off"};
  const std::string_view level =
      entry.level >= 0 && entry.level < 7 ? level_names[entry.level] : std::string_view("off");
  const std::int64_t seconds = entry.time >= 0 ? entry.time / 10000000 : (entry.time - 9999999) / 10000000;
  const std::int64_t fraction = entry.time - seconds * 10000000;
  const std::time_t time = static_cast<std::time_t>(seconds);
  auto it = fmt::appender(out);
  fmt::format_to(it, "[{:%F %T}.{:07}] [{}] [{}]", fmt::gmtime(time), fraction,
                 std::string_view(entry.logger_name.data(), entry.logger_name.size()), level);
  if (*entry.file_name != '\0') fmt::format_to(it, " {}:{}", entry.file_name, entry.line);
  fmt::format_to(it, " {}\n", std::string_view(entry.message.data(), entry.message.size()));
}

void apply_crash_report_choice(spdlog::logger& logger, bool upload) {
  set_upload_enabled(upload);
  auto& sinks = logger.sinks();
  const auto sink = backtrace_sink();
  const auto found = std::find(sinks.begin(), sinks.end(), sink);
  if (upload && found == sinks.end()) sinks.push_back(sink);
  if (!upload && found != sinks.end()) sinks.erase(found);
}

}  // namespace radude::crash_reports
