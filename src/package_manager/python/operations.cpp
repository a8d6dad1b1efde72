// Bodies of the lock, sync and discovery functions.
#include "operations.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "convert.hpp"
#include "errors.hpp"
#include "log_bridge.hpp"
#include "radude/package_manager/commands.hpp"
#include "radude/package_manager/discover.hpp"
#include "radude/package_manager/fs_error.hpp"
#include "radude/package_manager/index_list.hpp"
#include "radude/package_manager/project.hpp"
#include "radude/package_manager/utils.hpp"

namespace py = pybind11;
namespace fs = std::filesystem;
using namespace pelmar_core;

namespace pelmar_py {

namespace {

// What went wrong while the GIL was released, turned into the Python
// exception once it is held again.
struct OperationFailure {
    OperationFailure(Kind k, std::string m) : kind(k), message(std::move(m)) {}
    Kind kind;
    std::string message;
    std::optional<bool> wrote;
    std::optional<commands::SyncOutcome> partial;
    bool solve = false;
    std::string report, solve_kind;
    std::vector<commands::SolveConflict> conflicts;
};

[[noreturn]] void raise_failure(const OperationFailure& f) {
    py::dict attributes;
    if (f.solve) {
        py::list conflicts;
        for (auto& c : f.conflicts) conflicts.append(conflict_to_py(c));
        attributes["conflicts"] = conflicts;
        attributes["report"] = f.report;
        attributes["kind"] = f.solve_kind;
    }
    if (f.partial) attributes["partial"] = sync_outcome_to_py(*f.partial);
    if (f.wrote) attributes["wrote"] = *f.wrote;
    raise_kind(f.kind, f.message, attributes);
}

stdlib::ProjectMap skip_map(bool include_std, const stdlib::ProjectMap& provided) {
    stdlib::ProjectMap map = include_std ? stdlib::ProjectMap{} : stdlib::std_projects();
    for (auto& [iri, projects] : provided) map[iri] = projects;
    return map;
}

std::string canonical_dir(const std::string& path) {
    std::error_code ec;
    auto canonical = fs::canonical(path, ec);
    if (ec) throw fs_io_error(FsOp::Canonicalize, path, ec);
    if (!utils::is_valid_utf8(canonical.string()))
        throw PmError("Io", fmt::format("invalid data: the path `{}` is not valid UTF-8", canonical.string()));
    return canonical.string();
}

}  // namespace

py::tuple do_lock_py(py::object path_arg, py::object resolution_arg, py::object auth_arg, py::object provided_arg, py::object write_arg) {
    auto path = str_arg(path_arg, "path");
    auto resolution = resolution_from_py(resolution_arg);
    auto auth = auth_from_py(auth_arg);
    install_log_bridge();
    auto provided = provided_from_py(provided_arg);
    bool write = bool_arg(write_arg, "write");
    auto policy = build_auth_policy(auth);

    std::optional<OperationFailure> failure;
    lock::Lock lock;
    std::string text;
    {
        py::gil_scoped_release release;
        auth::ScopedPolicy scoped_policy(&policy);
        try {
            auto context = commands::project_context(path);
            std::vector<index_location::IndexLocation> indexes;
            if (!resolution.no_index) {
                std::vector<index_list::ConfiguredIndex> configured;
                try {
                    if (resolution.use_config) configured = index_list::load_config(context.project_root);
                } catch (const PmError& e) {
                    throw PmError("ConfigError", format_error_chain(e));
                }
                try {
                    for (auto& text : index_list::effective_index_list(resolution.index, configured, resolution.default_index))
                        indexes.push_back(index_location::IndexLocation::parse(text));
                } catch (const PmError& e) {
                    throw PmError("IndexList", format_error_chain(e));
                }
            }
            try {
                lock = commands::command_lock(context, skip_map(resolution.include_std, provided), indexes);
            } catch (const commands::SolveFailure& e) {
                failure = OperationFailure(Kind::Solve, alternate_error_text(e));
                failure->solve = true;
                failure->report = e.report;
                failure->solve_kind = e.kind;
                failure->conflicts = e.conflicts;
            } catch (const PmError& e) {
                bool retrieval = false;
                for (const PmError* c = &e; c; c = c->cause().get())
                    retrieval |= c->kind().rfind("HttpSourceError::", 0) == 0 || c->kind().rfind("AuthError::", 0) == 0;
                if (retrieval) {
                    auto classified = retrieval_failure(e, alternate_error_text(e), auth.kind, auth.url_glob, &policy);
                    failure = OperationFailure(classified.kind, classified.message);
                } else {
                    failure = OperationFailure(Kind::Project, alternate_error_text(e));
                }
            }
            if (!failure) {
                text = lock.to_toml();
                if (write) {
                    auto lock_path = (fs::path(context.project_root) / "pelmar-lock.toml").string();
                    std::ofstream out(lock_path, std::ios::binary | std::ios::trunc);
                    if (out) out << text;
                    if (!out) {
                        auto e = fs_io_error(FsOp::WriteFile, lock_path, std::error_code(errno ? errno : EIO, std::generic_category()));
                        failure = OperationFailure(Kind::Project, format_error_chain(e));
                        failure->wrote = true;
                    }
                }
            }
        } catch (const PmError& e) {
            failure = OperationFailure(Kind::Project, e.what());
        }
    }
    if (failure) raise_failure(*failure);
    py::list projects;
    for (auto& p : lock.projects) projects.append(lock_project_to_py(p));
    return py::make_tuple(text, projects);
}

py::tuple do_sync_py(py::object path_arg, py::object lock_text_arg, py::object resolution_arg, py::object auth_arg, py::object provided_arg,
                     py::object no_prune_arg) {
    auto path = str_arg(path_arg, "path");
    auto lock_text = opt_str_arg(lock_text_arg, "lock_text");
    auto resolution = resolution_from_py(resolution_arg);
    auto auth = auth_from_py(auth_arg);
    install_log_bridge();
    auto provided = provided_from_py(provided_arg);
    bool no_prune = bool_arg(no_prune_arg, "no_prune");
    auto policy = build_auth_policy(auth);

    std::optional<OperationFailure> failure;
    commands::SyncOutcome outcome;
    std::vector<env::EnvProject> entries;
    {
        py::gil_scoped_release release;
        auth::ScopedPolicy scoped_policy(&policy);
        try {
            auto context = commands::project_context(path);
            std::string text;
            if (lock_text) {
                text = *lock_text;
            } else {
                auto lock_path = (fs::path(context.project_root) / "pelmar-lock.toml").string();
                try {
                    text = project::read_text_file(lock_path);
                } catch (const PmError& e) {
                    throw PmError("Sync::NoLock", fmt::format("no lockfile at `{}`; run `lock` first ({})", lock_path, format_error_chain(e)));
                }
            }
            lock::Lock lock;
            try {
                lock = lock::Lock::from_toml(text);
            } catch (const PmError& e) {
                throw PmError("Sync::InvalidLock", fmt::format("invalid lockfile: {}", format_error_chain(e)));
            }
            auto skip = skip_map(resolution.include_std, provided);
            env::LocalDirectoryEnvironment environment;
            if (context.environment) {
                environment = *context.environment;
            } else {
                try {
                    environment = commands::create_local_env(context.env_dir);
                } catch (const PmError& e) {
                    failure = OperationFailure(Kind::Env, alternate_error_text(e));
                    failure->wrote = false;
                }
            }
            if (!failure) {
                auto root = commands::context_root(context);
                try {
                    commands::do_sync(lock, environment, root, skip, no_prune, outcome);
                    environment.sync_editable_entries(lock, context.workspace ? &*context.workspace : nullptr);
                    try {
                        environment.write_metadata();
                    } catch (const PmError& e) {
                        throw PmError("SyncError::Env", format_error_chain(e));
                    }
                    entries = environment.metadata.projects;
                } catch (const PmError& e) {
                    bool wrote = !outcome.installed.empty() || !outcome.pruned.empty();
                    if (e.kind() == "SyncError::Env") {
                        failure = OperationFailure(Kind::Env, format_error_chain(e));
                    } else {
                        failure = OperationFailure(Kind::Sync, format_error_chain(e));
                        failure->partial = outcome;
                    }
                    failure->wrote = wrote;
                }
            }
        } catch (const PmError& e) {
            failure = OperationFailure(Kind::Project, e.what());
        }
    }
    if (failure) raise_failure(*failure);
    py::list env_entries;
    for (auto& entry : entries) env_entries.append(env_project_to_py(entry));
    return py::make_tuple(sync_outcome_to_py(outcome), env_entries);
}

py::tuple do_discover_py(py::object path_arg) {
    auto path = str_arg(path_arg, "path");
    install_log_bridge();
    py::object project_root = py::none(), workspace_root = py::none();
    try {
        if (auto project = discover::discover_project(path)) project_root = py::str(canonical_dir(project->directory));
        if (auto ws = discover::discover_workspace(path)) workspace_root = py::str(canonical_dir(ws->root));
    } catch (const PmError& e) {
        raise_kind(Kind::Project, format_error_chain(e));
    }
    return py::make_tuple(project_root, workspace_root);
}

}  // namespace pelmar_py
