#include "radude/sysml.cli/resources.hpp"

#include <radude/core/crash_reports/crash_state.hpp>
#include <radude/core/crash_reports/ring_sink.hpp>
#include <radude/core/fs/walk.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <fmt/std.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace radude::sysml::cli {
namespace {

bool glob_matches(const fs::GlobPattern& glob, const std::filesystem::path& path, const std::filesystem::path& root) {
    const fs::MatchOptions whole{true, true};
    if (glob.matches(path.generic_string(), whole)) return true;
    // Lexically, without touching the file system: this runs for every file
    // and directory a search meets.
    const auto relative = path.lexically_relative(root);
    return !relative.empty() && glob.matches(relative.generic_string(), whole);
}

bool is_under(const std::filesystem::path& path, const std::filesystem::path& base) {
    auto p = path.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++p) {
        if (b->empty()) continue;
        if (p == path.end() || *p != *b) return false;
    }
    return true;
}

void schedule(IOScheduler& io, const std::filesystem::path& file, DocumentTier tier) {
    if (auto language = language_of(file)) io.schedule_file(file, *language, tier);
}

}  // namespace

std::optional<StringID> language_of(const std::filesystem::path& path) {
    static const StringID sysml("sysml"), kerml("kerml");
    const auto extension = path.extension();
    if (extension == ".sysml") return sysml;
    if (extension == ".kerml") return kerml;
    return std::nullopt;
}

bool FilesystemSearchOptions::excluded(const std::filesystem::path& path, const std::filesystem::path& root) const {
    for (const auto& pattern : exclude) {
        if (const auto* glob = std::get_if<fs::GlobPattern>(&pattern)) {
            if (glob_matches(*glob, path, root)) return true;
        } else {
            const auto& base = std::get<std::filesystem::path>(pattern);
            if (is_under(path, base.is_absolute() ? base : root / base)) return true;
        }
    }
    return false;
}

void FilesystemResource::scan(IOScheduler& io) {
    // Files are scheduled in a sorted order so that runs read (and report)
    // documents in the same order.
    auto walk = [&](const std::filesystem::path& top, const fs::GlobPattern* glob) {
        std::vector<std::filesystem::path> files;
        auto enter = [&](const fs::WalkEntry& entry) {
            const auto dir = std::filesystem::path(entry.directory_path) / entry.name;
            return !search_ || !search_->excluded(dir, root_);
        };
        fs::WalkOptions options;
        options.recursive = true;
        options.enter_directory = enter;
        (void)fs::walk_directory(
            top,
            [&](const fs::WalkEntry& entry) {
                if (entry.type != std::filesystem::file_type::regular) return;
                auto file = std::filesystem::path(entry.directory_path) / entry.name;
                if (!language_of(file)) return;
                if (glob && !glob_matches(*glob, file, root_)) return;
                if (search_ && search_->excluded(file, root_)) return;
                files.push_back(std::move(file));
            },
            options);
        std::sort(files.begin(), files.end());
        for (const auto& file : files) schedule(io, file, tier_);
    };
    for (const auto& folder : folders_) {
        if (const auto* glob = std::get_if<fs::GlobPattern>(&folder)) {
            std::filesystem::path top = glob->base() ? *glob->base() : root_;
            if (top.is_relative()) top = root_ / top;
            walk(top, glob);
            continue;
        }
        auto path = std::get<std::filesystem::path>(folder);
        if (path.is_relative()) path = root_ / path;
        path = path.lexically_normal();
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            walk(path, nullptr);
        } else if (!(search_ && search_->excluded(path, root_))) {
            // A file given by name is read whatever its extension says, so
            // that a missing or misnamed file is reported.
            if (language_of(path)) {
                schedule(io, path, tier_);
            } else {
                io.schedule_file(path, StringID("sysml"), tier_);
            }
        }
    }
}

std::shared_ptr<const FilesystemSearchOptions> make_search_options(PatternList exclude) {
    auto options = std::make_shared<FilesystemSearchOptions>();
    options->exclude = std::move(exclude);
    return options;
}

std::unique_ptr<WorkspaceResource> make_stdlib_resource(const std::filesystem::path& path) {
    std::error_code error;
    PatternList folders;
    if (std::filesystem::is_directory(path, error)) folders.emplace_back(path);
    return std::make_unique<FilesystemResource>(path, std::move(folders), make_search_options({}),
                                                DocumentTier::StandardLibrary);
}

std::unique_ptr<WorkspaceResource> make_pelmar_resource(const std::optional<std::filesystem::path>& directory,
                                                         const std::shared_ptr<spdlog::logger>& logger) {
    PatternList folders;
    std::filesystem::path root;
    if (directory) {
        root = *directory / "lib";
        std::error_code error;
        if (std::filesystem::is_directory(root, error)) {
            folders.emplace_back(root);
        } else if (logger) {
            logger->debug("No installed packages in {}", root.string());
        }
    }
    return std::make_unique<FilesystemResource>(root, std::move(folders), make_search_options({}),
                                                DocumentTier::External);
}

void apply_crash_reports(conf::CrashTelemAction action, const std::shared_ptr<spdlog::logger>& logger) {
    if (logger) {
        auto sink = crash_reports::backtrace_sink();
        auto& sinks = logger->sinks();
        auto it = std::find(sinks.begin(), sinks.end(), sink);
        if (action == conf::CrashTelemAction::upload && it == sinks.end()) sinks.push_back(sink);
        if (action == conf::CrashTelemAction::ignore && it != sinks.end()) sinks.erase(it);
    }
    crash_reports::set_upload_enabled(action == conf::CrashTelemAction::upload);
}

void override_crash_reports(std::optional<conf::CrashTelemAction>& option, const conf::Result* config,
                            const std::shared_ptr<spdlog::logger>& logger) {
    if (!option && config && config->config.telemetry.crash_reports) {
        option = config->config.telemetry.crash_reports;
        if (logger)
            logger->trace("Overriding `telemetry.crash-reports` from config: {}", conf::enum_name(*option));
        apply_crash_reports(*option, logger);
    } else if (option) {
        apply_crash_reports(*option, logger);
    }
}

PatternList compile_config_patterns(const conf::TextList& texts) {
    PatternList list;
    for (const auto& text : texts) {
        auto pattern = fs::parse_path_pattern(text, false);
        if (!pattern) {
            std::fputs(fmt::format("error: invalid pattern '{}' declared in config: {}\n", text, pattern.error()).c_str(),
                       stderr);
            std::fflush(stderr);
            std::_Exit(1);
        }
        list.push_back(std::move(*pattern));
    }
    return list;
}

namespace {

std::string pattern_list_text(const PatternList& list) {
    std::vector<std::string> items;
    for (const auto& pattern : list) {
        if (const auto* glob = std::get_if<fs::GlobPattern>(&pattern)) {
            items.push_back(fmt::format("variant({})", glob->text()));
        } else {
            items.push_back(fmt::format("variant({})", std::get<std::filesystem::path>(pattern).string()));
        }
    }
    return fmt::format("[{}]", fmt::join(items, ", "));
}

}  // namespace

Resources build_parse_resources(ParseOptions& options, const conf::Result* config,
                                const std::shared_ptr<spdlog::logger>& logger) {
    if (options.exclude.empty() && config && config->config.exclude) {
        options.exclude = compile_config_patterns(*config->config.exclude);
        if (logger) logger->trace("Overriding `exclude` from config: {}", pattern_list_text(options.exclude));
    }
    Resources out;
    out.search = make_search_options(options.exclude);
    PatternList folders = std::move(options.files);
    options.files.clear();
    if (folders.empty()) folders.emplace_back(std::filesystem::path("."));
    out.resources.push_back(std::make_unique<FilesystemResource>(std::filesystem::current_path(), std::move(folders),
                                                                 out.search, DocumentTier::Project));
    return out;
}

std::filesystem::path resolve_share_directory(std::string_view program) {
    std::filesystem::path located(program);
    if (!located.has_parent_path()) {
        if (const char* path = std::getenv("PATH")) {
            std::string_view list(path);
            while (!list.empty()) {
                const auto colon = list.find(':');
                const auto dir = list.substr(0, colon);
                const auto candidate = std::filesystem::path(dir) / program;
                std::error_code error;
                if (!dir.empty() && std::filesystem::exists(candidate, error)) {
                    located = candidate;
                    break;
                }
                if (colon == std::string_view::npos) break;
                list.remove_prefix(colon + 1);
            }
        }
    }
    std::error_code error;
    auto canonical = std::filesystem::weakly_canonical(located, error);
    if (!error) located = canonical;
    return located.parent_path() / "share";
}

Resources build_source_resources(Resources resources, SourceOptions& options, const conf::Result* config,
                                 const CliContext& context, std::string_view program,
                                 const std::shared_ptr<spdlog::logger>& logger) {
    const auto config_root = config ? config->base_directory() : std::filesystem::current_path();
    auto from_config = [&](const conf::OptionalText& value, std::string_view key) -> std::optional<std::filesystem::path> {
        if (!config || !value) return std::nullopt;
        std::filesystem::path path(*value);
        if (path.is_relative()) path = config_root / path;
        if (logger) logger->trace("Overriding `{}` from config: {}", key, path.string());
        return path;
    };

    std::filesystem::path std_path;
    if (options.std) {
        std_path = *options.std;
    } else if (auto path = from_config(config ? config->config.std : conf::OptionalText{}, "std")) {
        std_path = *path;
    } else {
        std::filesystem::path share;
        if (context.share_directory) {
            context.share_directory(share, program);
        } else {
            share = resolve_share_directory(program);
        }
        std_path = share / "sysml.library";
    }

    std::optional<std::filesystem::path> pelmar_dir = options.pelmar_dir;
    if (!pelmar_dir) pelmar_dir = from_config(config ? config->config.pelmar_dir : conf::OptionalText{}, "pelmar-dir");
    if (!pelmar_dir) {
        std::error_code error;
        for (auto dir = std::filesystem::current_path(); !dir.empty(); dir = dir.parent_path()) {
            if (std::filesystem::exists(dir / "pelmar-lock.toml", error)) {
                pelmar_dir = dir / ".pelmar";
                break;
            }
            if (dir == dir.parent_path()) break;
        }
    }

    bool include_from_config = false;
    if (options.include.empty() && config && config->config.include) {
        options.include = compile_config_patterns(*config->config.include);
        include_from_config = true;
        if (logger) logger->trace("Overriding `include` from config: {}", pattern_list_text(options.include));
    }
    ResourceList front;
    front.push_back(make_stdlib_resource(std_path));
    front.push_back(make_pelmar_resource(pelmar_dir, logger));
    if (!options.include.empty()) {
        front.push_back(std::make_unique<FilesystemResource>(
            include_from_config ? config_root : std::filesystem::current_path(), std::move(options.include),
            resources.search, DocumentTier::External));
        options.include.clear();
    }
    for (auto& resource : resources.resources) front.push_back(std::move(resource));
    resources.resources = std::move(front);
    return resources;
}

}  // namespace radude::sysml::cli
