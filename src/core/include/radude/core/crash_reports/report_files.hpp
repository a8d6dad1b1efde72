#pragma once
// Turning a report text into its outputs: printing it, saving a compressed copy
// in the user's state folder (kept small), uploading it when allowed, and
// ending the process.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include <spdlog/logger.h>

#include <radude/core/crash_reports/crash_reports.hpp>

namespace radude::crash_reports {

struct ReportOptions {
  std::span<const char> text;
  std::optional<std::string_view> upload_url;
  std::uint64_t max_report_size = 10485760;
  std::uint64_t upload_timeout = 60000;     // milliseconds
  std::uint64_t progress_interval = 250;    // milliseconds
  std::string_view file_stem = "radude-crash";
  std::string_view version;
  std::int64_t time = 0;  // seconds since 1970-01-01 UTC
  std::uint64_t fingerprint = 0;
  std::string_view folder = "radude";
  bool save_local = true;
  std::uint64_t keep_reports = 4;
  std::shared_ptr<spdlog::logger> logger;
};

struct FilenameParts {
  std::string_view stem;
  std::string_view version;
  std::int64_t time = 0;
  std::uint64_t fingerprint = 0;
  std::string_view extension = ".txt.zst";
};

// The crash-report endpoint of this build.
std::string_view crash_report_endpoint();

// Writes, prints, saves and (when enabled) uploads the report of the contexts
// that `next` yields, then ends the process with exit status 1.
[[noreturn]] void report_crash(NextContext next, void* source, const ReportTextOptions& options);
// The same for a message on the calling thread (the exception being handled,
// if any, is described after it).
[[noreturn]] void report_fatal(std::string_view message, const ReportTextOptions& options);

std::error_code save_and_upload_report(const ReportOptions& options);
std::error_code upload_report(std::span<const std::byte> compressed, const ReportOptions& options,
                              const FilenameParts& parts);

void format_report_filename(CharBuffer& out, const FilenameParts& parts, bool local);
std::string local_report_filename(const FilenameParts& parts);
std::string upload_report_filename(const FilenameParts& parts);

// $XDG_STATE_HOME, else ~/.local/state; throws std::runtime_error when
// neither can be found.
std::filesystem::path local_app_data();
std::filesystem::path report_directory(std::string_view folder);

// Whether a file name is one of our own report files.
bool is_report_file_name(std::string_view name, std::string_view stem = "radude-crash");
// Removes all but the `keep` newest report files of the directory (other
// files are never touched); returns how many were removed.
std::size_t prune_reports(const std::filesystem::path& directory, std::uint64_t keep,
                          std::string_view stem = "radude-crash");

std::error_code zstd_error_code(std::size_t result);

}  // namespace radude::crash_reports
