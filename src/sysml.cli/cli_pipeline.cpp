// The pipeline of command-line runs: the combined KerML and SysML pipeline
// with a fresh build-wide index and standard-library cache.

#include "radude/sysml.cli/workspace.hpp"

#include <radude/sysml.sema/stages.hpp>
#include <radude/sysml.validation/registry.hpp>

namespace radude::sysml::cli {

std::shared_ptr<Pipeline> make_cli_pipeline(const conf::Lint* lint) {
    PipelineOptions options;
    options.kerml_registry = make_kerml_validation_registry(lint);
    options.sysml_registry = make_sysml_validation_registry(lint);
    return make_pipeline(std::move(options));
}

}  // namespace radude::sysml::cli
