// Reading configuration files into a Config, and discovery of the files that
// apply to a directory.
#include <radude/sysml.conf/loading.hpp>

#include <radude/core/platform/platform.hpp>

#include <array>
#include <system_error>

namespace radude::sysml::conf {
namespace {

constexpr std::array<std::string_view, 2> root_markers{".git", "pelmar-lock.toml"};

bool contains_any(const std::filesystem::path& directory, std::span<const std::string_view> markers) {
  for (std::string_view marker : markers) {
    std::error_code code;
    if (std::filesystem::exists(directory / marker, code)) return true;
  }
  return false;
}

toml::UpwardSearch project_search(const std::filesystem::path& start) {
  return {start, [](const std::filesystem::path& directory) { return contains_any(directory, root_markers); }};
}

// Reads a file that discovery found in the project tree. Such a file is not
// under the user's own control, so it cannot switch crash-report upload on:
// that setting is reverted and reported as a warning.
template <class Read>
toml::FileResult read_discovered(Result& result, Read&& read) {
  const auto before = result.config.telemetry.crash_reports;
  auto outcome = read(result.config);
  if (outcome && result.config.telemetry.crash_reports == CrashTelemAction::upload &&
      before != CrashTelemAction::upload) {
    result.config.telemetry.crash_reports = before;
    result.warnings.push_back(fmt::format(
        "{}: `telemetry.crash-reports = \"upload\"` is ignored in a project's configuration; switch upload on in "
        "the user-wide configuration or on the command line",
        outcome->native()));
  }
  return outcome;
}

bool ends_with(const std::filesystem::path& path, std::string_view name) {
  return std::string_view(path.native()).ends_with(name);
}

}  // namespace

ParseResult load_config(const std::filesystem::path& path) {
  return parse_config([&](Config& config) { return load_config_into(config, path); });
}

ParseResult find_config(std::span<const std::filesystem::path> names, const toml::UpwardSearch& search) {
  return parse_config([&](Config& config) { return find_config_into(config, names, search); });
}

ParseResult find_config(const std::filesystem::path& name, const toml::UpwardSearch& search) {
  return find_config(std::span<const std::filesystem::path>(&name, 1), search);
}

toml::FileResult load_config_into(Config& config, const std::filesystem::path& path) {
  return toml::parse_file(path, config, read_config);
}

toml::FileResult find_config_into(Config& config, std::span<const std::filesystem::path> names,
                                  const toml::UpwardSearch& search) {
  return toml::find_and_parse(names, search, config, read_config);
}

toml::FileResult find_config_into(Config& config, const std::filesystem::path& name, const toml::UpwardSearch& search) {
  return find_config_into(config, std::span<const std::filesystem::path>(&name, 1), search);
}

ConfigSearchPaths::ConfigSearchPaths(std::string_view directory, std::string_view file_name,
                                     std::optional<std::string_view> user_file_name)
    : file_name(file_name), user_file_name(user_file_name) {
  try {
    user_files.push_back(config_dir() / directory / file_name);
  } catch (const std::bad_optional_access&) {
    // Neither $XDG_CONFIG_HOME nor $HOME: there is no user-wide file.
  }
}

std::span<const std::string_view> default_root_markers() noexcept { return root_markers; }

std::filesystem::path Result::base_directory() const {
  if (!relative_to_cwd && !path.empty()) return path.parent_path();
  return std::filesystem::current_path();
}

LoadResult discover_config(const std::filesystem::path& start, const ConfigSearchPaths& search) {
  Result result;
  bool loaded_fixed = false;
  for (const auto* list : {&search.base_files, &search.user_files}) {
    for (const auto& path : *list) {
      auto outcome = load_config_into(result.config, path);
      if (outcome) {
        result.path = std::move(*outcome);
        loaded_fixed = true;
      } else if (!toml::is_not_found(outcome.error().error)) {
        return unexpected(std::move(outcome).error());
      }
    }
  }

  boost::container::small_vector<std::filesystem::path, 2> names{std::filesystem::path(search.file_name)};
  if (search.user_file_name) names.emplace_back(*search.user_file_name);
  auto project = read_discovered(result, [&](Config& config) {
    return find_config_into(config, std::span<const std::filesystem::path>(names.data(), names.size()),
                            project_search(start));
  });
  const bool found_project = project.has_value();
  if (found_project) {
    result.relative_to_cwd = false;
    result.path = std::move(*project);
  } else if (!toml::is_not_found(project.error().error) || !loaded_fixed) {
    return unexpected(std::move(project).error());
  }

  if (search.user_file_name && !ends_with(result.path, *search.user_file_name)) {
    const auto beside = result.path.parent_path() / *search.user_file_name;
    auto read = [&](Config& config) { return load_config_into(config, beside); };
    auto user = found_project ? read_discovered(result, read) : read(result.config);
    if (user) {
      result.path = std::move(*user);
    } else if (!toml::is_not_found(user.error().error)) {
      return unexpected(std::move(user).error());
    }
  }
  return result;
}

}  // namespace radude::sysml::conf
