#pragma once
// The commands that the lock and sync operations run: the project context
// (project, workspace and environment found from a path), locking a project
// against the projects that are known locally, and syncing an environment
// to a lock.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "radude/package_manager/env.hpp"
#include "radude/package_manager/index_location.hpp"
#include "radude/package_manager/error.hpp"
#include "radude/package_manager/lock.hpp"
#include "radude/package_manager/stdlib.hpp"
#include "radude/package_manager/workspace.hpp"

namespace pelmar_core::commands {

struct ProjectContext {
    std::string project_root;
    std::optional<workspace::LoadedWorkspace> workspace;
    std::string env_dir;  // where `.pelmar` is or would be
    std::optional<env::LocalDirectoryEnvironment> environment;
};

// Throws `PmError` "ProjectContext::*": "`{}` is not inside a project - ...".
ProjectContext project_context(const std::string& path);
// The workspace root, or else the project root.
std::string context_root(const ProjectContext& context);

// A conflict reported by the version choice.
struct SolveConflict {
    enum class Kind { Constraint, NoVersions, NotFound } kind;
    std::string iri;
    std::string constraint;  // Constraint, NoVersions
    bool defaulted = false;   // NoVersions
    std::vector<std::string> found;        // NoVersions
    std::optional<std::string> required_by;  // Constraint, NoVersions
    std::string reason;  // NotFound
};

// Thrown when no version satisfies a usage.
// `kind`: "no_solution" (no versions satisfy the requirements), "retrieval"
// (a chosen project's records could not be read) or "choosing_version".
struct SolveFailure : PmError {
    SolveFailure(std::string message, std::string report, std::vector<SolveConflict> conflicts, std::string kind = "no_solution",
                 std::shared_ptr<PmError> cause = nullptr)
        : PmError(kind == "retrieval" ? "SolverError::Retrieval" : "SolverError::NoSolution", std::move(message), std::move(cause)),
          report(std::move(report)), kind(std::move(kind)), conflicts(std::move(conflicts)) {}
    std::string report;
    std::string kind;
    std::vector<SolveConflict> conflicts;
};

// Locks the project of the context: its own (or its workspace's) projects as
// editable sources, and every usage resolved against the provided projects,
// the workspace, the environment and local directories. Gives the canonical,
// validated lock.
// Usages that nothing local provides are looked up in the package indexes,
// in order, and locked to their index archives.
lock::Lock command_lock(const ProjectContext& context, const stdlib::ProjectMap& provided,
                        const std::vector<index_location::IndexLocation>& indexes = {});

struct SyncOutcome {
    std::vector<std::pair<std::string, std::string>> installed, pruned, kept;
};

// Installs every locked project that is neither provided nor editable,
// prunes entries not in the lock unless `no_prune`, and rewrites env.toml.
// Throws `PmError` "SyncError::Env" (environment failures) or
// "SyncError::Install" (any other failure); `outcome` holds what was done.
void do_sync(const lock::Lock& lock, env::LocalDirectoryEnvironment& environment, const std::string& root,
             const stdlib::ProjectMap& skip, bool no_prune, SyncOutcome& outcome);

// Creates the environment directory and an env.toml holding the empty metadata.
env::LocalDirectoryEnvironment create_local_env(const std::string& env_dir);

}  // namespace pelmar_core::commands
