#include <radude/core/crash_reports/report_files.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

#include <boost/url/parse.hpp>
#include <fmt/chrono.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <radude/core/crash_reports/ring_sink.hpp>
#include <radude/core/http/http.hpp>

namespace radude::crash_reports {

namespace {

constexpr std::string_view endpoint = RADUDE_CRASH_REPORT_ENDPOINT;

class ZstdCategory final : public std::error_category {
public:
  const char* name() const noexcept override { return "zstd"; }
  std::string message(int code) const override { return ZSTD_getErrorString(static_cast<ZSTD_ErrorCode>(code)); }
};

FilenameParts parts_of(const ReportOptions& options) {
  return FilenameParts{options.file_stem, options.version, options.time, options.fingerprint, ".txt.zst"};
}

void log_info(const std::shared_ptr<spdlog::logger>& logger, std::string_view text) {
  if (logger) logger->info("{}", text);
}

}  // namespace

std::string_view crash_report_endpoint() { return endpoint; }

std::error_code zstd_error_code(std::size_t result) {
  static const ZstdCategory category;
  return std::error_code(static_cast<int>(ZSTD_getErrorCode(result)), category);
}

void format_report_filename(CharBuffer& out, const FilenameParts& parts, bool local) {
  auto it = fmt::appender(out);
  out.append(parts.stem.data(), parts.stem.data() + parts.stem.size());
  if (!parts.version.empty()) fmt::format_to(it, "-{}", parts.version);
  if (!local) fmt::format_to(it, "-{}-{}", os_name(), arch_name());
  const std::tm time = fmt::gmtime(static_cast<std::time_t>(parts.time));
  fmt::format_to(it, "-{}{:02d}{:02d}-{:02d}{:02d}{:02d}", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
                 time.tm_hour, time.tm_min, time.tm_sec);
  if (!local) fmt::format_to(it, "-{:0{}d}", parts.fingerprint, 19);
  if (!parts.extension.starts_with('.')) out.push_back('.');
  out.append(parts.extension.data(), parts.extension.data() + parts.extension.size());
}

std::string local_report_filename(const FilenameParts& parts) {
  fmt::memory_buffer out;
  format_report_filename(out, parts, true);
  return fmt::to_string(out);
}

std::string upload_report_filename(const FilenameParts& parts) {
  fmt::memory_buffer out;
  format_report_filename(out, parts, false);
  return fmt::to_string(out);
}

std::filesystem::path local_app_data() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') return state;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::filesystem::path(home) / ".local" / "state";
  throw std::runtime_error("neither XDG_STATE_HOME nor HOME is set");
}

std::filesystem::path report_directory(std::string_view folder) { return local_app_data() / folder; }

bool is_report_file_name(std::string_view name, std::string_view stem) {
  return name.size() > stem.size() + 1 && name.starts_with(stem) && name[stem.size()] == '-' &&
         name.ends_with(".txt.zst");
}

std::size_t prune_reports(const std::filesystem::path& directory, std::uint64_t keep, std::string_view stem) {
  using Clock = std::filesystem::file_time_type;
  std::vector<std::pair<Clock, std::filesystem::path>> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::error_code error;
    if (!entry.is_regular_file(error) || !is_report_file_name(entry.path().filename().string(), stem)) continue;
    Clock time = std::filesystem::last_write_time(entry.path(), error);
    if (error) time = Clock::min();
    files.emplace_back(time, entry.path());
  }
  if (files.size() <= keep) return 0;
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::size_t removed = 0;
  for (std::size_t i = keep; i < files.size(); ++i) {
    std::error_code error;
    if (std::filesystem::remove(files[i].second, error)) ++removed;
  }
  return removed;
}

std::error_code upload_report(std::span<const std::byte> compressed, const ReportOptions& options,
                              const FilenameParts& parts) {
  const std::string text = fmt::format("{}/{}", *options.upload_url, upload_report_filename(parts));
  const auto parsed = boost::urls::parse_uri_reference(text);
  if (!parsed) boost::throw_exception(boost::system::system_error(parsed.error()));
  const http::Header headers[] = {{"Content-Type", "application/zstd"}};
  http::Request request;
  request.url = *parsed;
  request.method = "PUT";
  request.headers = headers;
  request.timeout = std::chrono::milliseconds(options.upload_timeout);
  request.max_redirects = 15;
  request.logger = options.logger;

  std::optional<std::chrono::system_clock::time_point> last_message;
  const auto interval = std::chrono::milliseconds(options.progress_interval);
  const auto& logger = options.logger;
  auto on_progress = [&](http::Progress progress) {
    if (!logger) return;
    const auto now = std::chrono::system_clock::now();
    if (last_message && now - *last_message < interval) return;
    logger->info("-- Crash report uploaded: {}%",
                 static_cast<double>(progress.transferred) * 100 / static_cast<double>(progress.total));
    last_message = now;
  };
  const http::FileRequestResult result = http::upload(std::move(request), compressed, on_progress);
  if (logger && !result.error) logger->info("Crash report fully uploaded {} bytes", result.transferred);
  return result.error;
}

std::error_code save_and_upload_report(const ReportOptions& options) {
  if (!options.save_local && options.upload_url) return std::make_error_code(std::errc::invalid_argument);
  std::optional<std::filesystem::path> local_path;
  if (options.save_local) {
    const std::filesystem::path directory = report_directory(options.folder);
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
      if (options.logger)
        options.logger->error("Failed to create local crash report directory at {}: {}", directory.string(),
                              error.message());
    } else {
      local_path = directory / local_report_filename(parts_of(options));
      prune_reports(directory, options.keep_reports, options.file_stem);
    }
  }

  fmt::basic_memory_buffer<char, 500> file_text;
  fmt::format_to(fmt::appender(file_text), "{}\n---\n\nBacktrace:\n\n",
                 std::string_view(options.text.data(), options.text.size()));
  for_each_backtrace_entry(file_text, &format_backtrace_entry);
  const std::size_t size = std::min<std::size_t>(file_text.size(), options.max_report_size);

  std::vector<std::byte> compressed(ZSTD_compressBound(size));
  const std::size_t compressed_size = ZSTD_compress(compressed.data(), compressed.size(), file_text.data(), size, 5);
  if (ZSTD_isError(compressed_size)) return zstd_error_code(compressed_size);
  compressed.resize(compressed_size);

  if (local_path) {
    std::ofstream out(*local_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(compressed.data()), static_cast<std::streamsize>(compressed.size()));
    out.close();
    if (out) log_info(options.logger, fmt::format("Local copy of crash report can be found at {}", local_path->string()));
  }
  if (options.upload_url) return upload_report(compressed, options, parts_of(options));
  return {};
}

void report_crash(NextContext next, void* source, const ReportTextOptions& text_options) {
  try {
    const std::shared_ptr<spdlog::logger> logger = crash_logger();
    fmt::basic_memory_buffer<char, 500> text;
    const std::uint64_t fingerprint = write_report(text, next, source, text_options);
    const std::string_view report(text.data(), text.size());
    write_crash_message(stderr, report);

    ReportOptions options;
    options.text = std::span<const char>(text.data(), text.size());
    if (upload_enabled()) options.upload_url = crash_report_endpoint();
    options.version = version();
    options.time = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    options.fingerprint = fingerprint;
    options.logger = logger;
    try {
      const std::error_code error = save_and_upload_report(options);
      if (error && error != std::errc::file_exists)
        print_crash_message(fmt::format("Crash report upload failed: {}", error.message()));
    } catch (const std::exception& error) {
      write_crash_message(stderr, fmt::format("Crash report upload threw: {}", error.what()));
    }
  } catch (...) {
  }
  std::fflush(stderr);
  if (const auto logger = crash_logger()) {
    try {
      logger->flush();
    } catch (...) {
    }
  }
  std::_Exit(1);
}

void report_fatal(std::string_view message, const ReportTextOptions& options) {
  MaybeExceptionContext context(message, message);
  CrashContext* source = &context;
  report_crash(&next_single_context, &source, options);
}

}  // namespace radude::crash_reports
