// Body of the source listing over an environment.
#include <fmt/format.h>

#include <filesystem>

#include "convert.hpp"
#include "errors.hpp"
#include "log_bridge.hpp"
#include "operations.hpp"
#include "radude/package_manager/env_lookup.hpp"
#include "radude/package_manager/log.hpp"
#include "radude/package_manager/project.hpp"
#include "radude/package_manager/semver.hpp"

namespace py = pybind11;
namespace fs = std::filesystem;
using namespace pelmar_core;

namespace pelmar_py {

namespace {

[[noreturn]] void runtime_error(const PmError& e) { throw std::runtime_error(format_error_chain(e)); }

env::LocalDirectoryEnvironment open_environment(const std::string& env_path) {
    try {
        return env::LocalDirectoryEnvironment::open(env_path);
    } catch (const PmError& e) {
        std::string message = e.kind().rfind("EnvMetadataError::", 0) == 0
                                  ? fmt::format("failed to parse environment metadata loaded from `{}`", (fs::path(env_path) / "env.toml").string())
                                  : std::string("failed to read environment metadata");
        raise_kind(Kind::Env, format_error_chain(PmError("EnvReadError", message, std::make_shared<PmError>(e))));
    }
}

std::vector<std::string> sources_of(const env::LocalDirectoryEnvironment& environment, const env::EnvProject& entry) {
    auto files = project::get_project(environment.entry_location(entry));
    if (!files.meta) throw PmError("LocalSrcError::MissingMeta", "project is missing metadata file `.meta.json`");
    return project::source_paths(*files.meta);
}

}  // namespace

py::list do_sources_env_py(py::object env_path_arg, py::object iri_arg, py::object version_arg, py::object no_own_arg, py::object dependencies_arg) {
    auto env_path = str_arg(env_path_arg, "env_path");
    auto iri = str_arg(iri_arg, "iri");
    auto version = opt_str_arg(version_arg, "version");
    bool no_own = bool_arg(no_own_arg, "no_own");
    auto dependencies = str_arg(dependencies_arg, "dependencies");
    install_log_bridge();

    env_lookup::DependenciesMode mode;
    try {
        mode = env_lookup::parse_dependencies_mode(dependencies);
    } catch (const PmError& e) {
        throw py::value_error(e.what());
    }
    std::optional<VersionReq> req;
    if (version) {
        try {
            req = VersionReq::parse(*version);
        } catch (const PmError& e) {
            throw py::value_error(format_error_chain(e));
        }
    }
    auto environment = open_environment(env_path);
    auto& entries = environment.metadata.projects;
    std::vector<std::string> result;
    try {
        auto projects = env_lookup::version_lookup(entries, iri, env_lookup::environment_versions(entries, iri));
        const env::EnvProject* chosen = nullptr;
        for (auto* entry : projects) {
            if (!req) {
                chosen = entry;
                break;
            }
            auto files = project::get_project(environment.entry_location(*entry));
            if (!files.info) continue;
            if (auto error = semver_error(files.info->version)) {
                log::debug("pelmar_py", fmt::format("ignoring env project `{}` because it has invalid semver version:\n{}", iri, *error));
                continue;
            }
            if (req->matches(Version::parse(files.info->version))) {
                chosen = entry;
                break;
            }
        }
        if (!chosen) {
            if (req) throw std::runtime_error(fmt::format("unable to find project `{}` ({}) in local environment", iri, req->text()));
            throw std::runtime_error(fmt::format("unable to find project `{}` in local environment", iri));
        }
        if (!no_own) result = sources_of(environment, *chosen);
        if (mode == env_lookup::DependenciesMode::None) return strings_to_py(result);
        auto files = project::get_project(environment.entry_location(*chosen));
        if (!files.info) throw std::runtime_error("project is missing project information");
        env_lookup::validate_info(*files.info);
        auto provided = mode == env_lookup::DependenciesMode::Deps ? stdlib::std_projects() : stdlib::ProjectMap{};
        auto resolved = env_lookup::resolve_in_environment(environment, files.info->usage, provided);
        auto std_iris = stdlib::std_projects();
        for (auto& r : resolved) {
            if (mode == env_lookup::DependenciesMode::Std && !std_iris.count(r.iri)) continue;
            auto paths = sources_of(environment, *r.entry);
            result.insert(result.end(), paths.begin(), paths.end());
        }
    } catch (const PmError& e) {
        runtime_error(e);
    }
    return strings_to_py(result);
}

}  // namespace pelmar_py
