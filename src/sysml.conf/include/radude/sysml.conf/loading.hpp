#pragma once
// Finding, merging and loading the configuration files.
//
// Three sources are merged, a later one overriding an earlier one key by key
// (string lists: `include` replaces, `exclude` appends):
//   1. the user-wide file, $XDG_CONFIG_HOME/radude/radude.toml (else
//      ~/.config/radude/radude.toml);
//   2. the project file radude.toml (or radude.user.toml) found by walking up
//      from the start directory, up to and including the first directory
//      that holds ".git" or "pelmar-lock.toml";
//   3. radude.user.toml next to whichever file was read last.
//
// Crash-report upload sends data off the machine, so a file found by
// discovery cannot switch it on: `telemetry.crash-reports = "upload"` from a
// project or its user file is dropped with a warning in `Result::warnings`.
//
// Failures are `toml::FileError` values; a file that cannot be read or is not
// well-formed TOML is an error, never a silent fallback to the defaults.

#include <radude/core/executor.hpp>
#include <radude/core/output_target.hpp>
#include <radude/sysml.conf/config.hpp>
#include <radude/sysml.conf/toml.hpp>

#include <boost/container/small_vector.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace radude::sysml::conf {

/// A configuration read from one file, and that file.
struct ParsedConfig {
  Config config;
  std::filesystem::path path;
};

using ParseResult = radude::expected<ParsedConfig, toml::FileError>;

/// Fills a default `Config` through `loader` (a callable taking the `Config`
/// and returning a `toml::FileResult`); the partly filled `Config` of a
/// failed load is dropped.
template <class Loader>
ParseResult parse_config(Loader&& loader) {
  ParsedConfig parsed;
  auto path = loader(parsed.config);
  if (!path) return radude::unexpected(std::move(path).error());
  parsed.path = std::move(*path);
  return parsed;
}

/// One file.
ParseResult load_config(const std::filesystem::path& path);
/// The first of `names` found upwards.
ParseResult find_config(std::span<const std::filesystem::path> names, const toml::UpwardSearch& search);
ParseResult find_config(const std::filesystem::path& name, const toml::UpwardSearch& search);

/// Reads one more file into `config`: keys present overwrite. Values read
/// before an error stay in `config`.
toml::FileResult load_config_into(Config& config, const std::filesystem::path& path);
toml::FileResult find_config_into(Config& config, std::span<const std::filesystem::path> names,
                                  const toml::UpwardSearch& search);
toml::FileResult find_config_into(Config& config, const std::filesystem::path& name, const toml::UpwardSearch& search);

/// Where discovery looks.
struct ConfigSearchPaths {
  using PathList = boost::container::small_vector<std::filesystem::path, 2>;

  /// Stores the names and adds the user-wide file <config dir>/`directory`/
  /// `file_name`, where the config dir is $XDG_CONFIG_HOME, else ~/.config
  /// (none when neither can be found out).
  ConfigSearchPaths(std::string_view directory, std::string_view file_name,
                    std::optional<std::string_view> user_file_name);

  /// The configuration's file name; static text.
  std::string_view file_name;
  /// Fixed files read first.
  PathList base_files;
  /// Fixed user-wide files read after `base_files`.
  PathList user_files;
  /// The user file's name, looked for beside the last file read; static text.
  std::optional<std::string_view> user_file_name;
};

/// The directory names that mark the top of a project: ".git", "pelmar-lock.toml".
std::span<const std::string_view> default_root_markers() noexcept;

/// A loaded configuration.
struct Result {
  Config config;
  /// The last file read successfully; empty when none was.
  std::filesystem::path path;
  /// Relative paths of the configuration resolve against the current
  /// directory (true) or against the directory of `path`.
  bool relative_to_cwd = true;
  /// Settings that were read but not applied, one sentence each.
  std::vector<std::string> warnings;

  /// The directory relative paths of the configuration resolve against.
  std::filesystem::path base_directory() const;
};

using LoadResult = radude::expected<Result, toml::FileError>;

/// Merges the fixed files, the project file found upwards from `start`
/// (empty: the current directory) and the user file next to the last file.
/// No file at all gives the not-found error of the search.
LoadResult discover_config(const std::filesystem::path& start, const ConfigSearchPaths& search);

/// Loads the configuration on the worker pool while its owner goes on.
///
/// One task runs `load` and then publishes the outcome through `ready`;
/// exactly one thread waits for it and takes the outcome once. The loader is
/// neither copied nor moved, and its destructor waits for a task still
/// running, so the task never outlives it.
class AsyncConfigLoader {
public:
  /// With `discover`, `start` is the directory to search from (empty: the
  /// current directory); otherwise it is the one file to read.
  AsyncConfigLoader(std::filesystem::path start, const Executor& executor, ConfigSearchPaths search, bool discover);
  AsyncConfigLoader(const AsyncConfigLoader&) = delete;
  AsyncConfigLoader& operator=(const AsyncConfigLoader&) = delete;
  ~AsyncConfigLoader();

  /// The task body.
  void load();

  /// Blocks until loaded, then moves the outcome out.
  LoadResult get();
  /// As `get`, with the failure as text: an empty error when discovery found
  /// no file at all, else "Failed to load config at {path}:\n  {error}".
  radude::expected<Result, std::optional<std::string>> wait();
  /// As `wait`; a message is written to `output` as it is (no line end
  /// added) and turned into `failure_status`. Warnings of a loaded
  /// configuration are written as "warning: {}" lines.
  radude::expected<std::optional<Result>, int> wait_or_report(int failure_status, OutputTarget output = stderr);

  bool is_ready() const noexcept { return ready_.load(std::memory_order_acquire) != 0; }

private:
  void block_until_ready() const;

  // Kept so the pool outlives the task, and so that a waiting worker of the
  // pool runs other tasks instead of blocking the one that would load.
  Executor executor_;
  std::filesystem::path start_;
  ConfigSearchPaths search_;
  std::atomic<std::uint32_t> ready_{0};
  bool discover_;
  LoadResult result_;
};

}  // namespace radude::sysml::conf
