#pragma once
// Loading a command-line workspace: the worker pool, the configuration
// (loaded on the pool while the rest is set up), the resources the
// subcommand builds from it, every source read into a model document in
// parallel, and the combined KerML and SysML pipeline.

#include "radude/sysml.cli/resources.hpp"

#include <radude/basic_parser/pipeline.hpp>
#include <radude/core/expected.hpp>
#include <radude/sysml.conf/loading.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace radude::sysml::cli {

struct CliWorkspace {
    Executor executor;
    std::shared_ptr<Pipeline> pipeline;
    /// Every document read, in the order the reads were scheduled.
    std::vector<basic_shared_document_t> documents;
};

/// Builds a subcommand's resources from the loaded configuration (none when
/// no file was found).
using ConfigurationStep = std::function<Resources(const conf::Result* config)>;

/// Loads the configuration: discovery from the current directory, or the one
/// file named by `--config`.
std::unique_ptr<conf::AsyncConfigLoader> make_config_loader(const std::optional<std::filesystem::path>& config,
                                                            const Executor& executor);

/// The workspace, or the exit status to stop with: 3 when the configuration
/// cannot be loaded, 1 when a source cannot be read.
radude::expected<CliWorkspace, int> initialize_cli_workspace(const ConfigurationStep& step,
                                                             const ParseOptions& options, const CliContext& context);

/// The combined pipeline of the languages "kerml" and "sysml".
std::shared_ptr<Pipeline> make_cli_pipeline(const conf::Lint* lint);

}  // namespace radude::sysml::cli
