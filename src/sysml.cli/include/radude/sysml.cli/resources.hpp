#pragma once
// Where the documents of a command-line run come from: workspace resources
// that schedule the reading of their model files on the eager reader (the
// project's paths, the standard library, the package environment and extra
// include paths), built from the command line and the configuration file.
// A value given on the command line wins over the configuration's, which
// wins over the built-in default.

#include "radude/sysml.cli/options.hpp"

#include <radude/basic_parser/eager_io_scheduler.hpp>
#include <radude/sysml.conf/loading.hpp>

#include <spdlog/logger.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace radude::sysml::cli {

/// What file searches leave out.
struct FilesystemSearchOptions {
    PatternList exclude;
    /// Whether the file or directory is excluded; relative patterns are
    /// matched against the path below `root`.
    [[nodiscard]] bool excluded(const std::filesystem::path& path, const std::filesystem::path& root) const;
};

class WorkspaceResource {
public:
    virtual ~WorkspaceResource() = default;
    /// Schedules the reading of every model file of the resource.
    virtual void scan(IOScheduler& io) = 0;
};

/// Model files (".sysml", ".kerml") below folders (paths or glob patterns
/// relative to `root`), read with one tier.
class FilesystemResource final : public WorkspaceResource {
public:
    FilesystemResource(std::filesystem::path root, PatternList folders,
                       std::shared_ptr<const FilesystemSearchOptions> search, DocumentTier tier)
        : root_(std::move(root)), folders_(std::move(folders)), search_(std::move(search)), tier_(tier) {}
    void scan(IOScheduler& io) override;

private:
    std::filesystem::path root_;
    PatternList folders_;
    std::shared_ptr<const FilesystemSearchOptions> search_;
    DocumentTier tier_;
};

/// The language of a model file by its extension, or none.
std::optional<StringID> language_of(const std::filesystem::path& path);

using ResourceList = std::vector<std::unique_ptr<WorkspaceResource>>;
struct Resources {
    ResourceList resources;
    std::shared_ptr<const FilesystemSearchOptions> search;
};

std::shared_ptr<const FilesystemSearchOptions> make_search_options(PatternList exclude);
std::unique_ptr<WorkspaceResource> make_stdlib_resource(const std::filesystem::path& path);
/// The packages installed in an environment directory (its "lib" folder).
std::unique_ptr<WorkspaceResource> make_pelmar_resource(const std::optional<std::filesystem::path>& directory,
                                                         const std::shared_ptr<spdlog::logger>& logger);

/// Turns the crash-report action on or off for the process.
void apply_crash_reports(conf::CrashTelemAction action, const std::shared_ptr<spdlog::logger>& logger);
/// The command line's action, else the configuration's, applied.
void override_crash_reports(std::optional<conf::CrashTelemAction>& option, const conf::Result* config,
                            const std::shared_ptr<spdlog::logger>& logger);
/// Compiles configuration patterns; an invalid one ends the process with
/// status 1 after a message on standard error.
PatternList compile_config_patterns(const conf::TextList& texts);
/// The project resource ("." when no files were given) and the search options.
Resources build_parse_resources(ParseOptions& options, const conf::Result* config,
                                const std::shared_ptr<spdlog::logger>& logger);
/// Adds, in front, the standard library, the environment and the include
/// resources.
Resources build_source_resources(Resources resources, SourceOptions& options, const conf::Result* config,
                                 const CliContext& context, std::string_view program,
                                 const std::shared_ptr<spdlog::logger>& logger);
/// The "share" directory beside the directory that holds the program.
std::filesystem::path resolve_share_directory(std::string_view program);

}  // namespace radude::sysml::cli
