// The pipeline of command-line runs: the combined KerML and SysML pipeline
// with a fresh build-wide index and standard-library cache.

#include "radude/sysml.cli/workspace.hpp"

#include <radude/sysml.sema/stages.hpp>

namespace radude::sysml::cli {

std::shared_ptr<Pipeline> make_cli_pipeline(const conf::Lint*) {
    return make_pipeline(PipelineOptions{});
}

}  // namespace radude::sysml::cli
