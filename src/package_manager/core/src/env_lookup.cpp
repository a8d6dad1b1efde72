#include "radude/package_manager/env_lookup.hpp"

#include <fmt/format.h>

#include <deque>
#include <set>

#include "radude/package_manager/iri.hpp"
#include "radude/package_manager/semver.hpp"

namespace pelmar_core::env_lookup {

namespace {
bool lists(const env::EnvProject& entry, std::string_view iri) {
    return std::find(entry.identifiers.begin(), entry.identifiers.end(), iri) != entry.identifiers.end();
}
}  // namespace

std::vector<std::string> environment_versions(const std::vector<env::EnvProject>& entries, std::string_view iri) {
    std::vector<std::string> out;
    for (auto& entry : entries)
        if (lists(entry, iri)) out.push_back(entry.version);
    return out;
}

const env::EnvProject* entry_for(const std::vector<env::EnvProject>& entries, std::string_view iri, std::string_view version) {
    for (auto& entry : entries)
        if (entry.version == version && lists(entry, iri)) return &entry;
    return nullptr;
}

std::variant<std::vector<Candidate>, NotFound> candidates(const std::vector<env::EnvProject>& entries, std::string_view iri) {
    auto versions = environment_versions(entries, iri);
    if (versions.empty()) return NotFound{"environment does not contain this project"};
    std::vector<Candidate> out;
    for (auto& version : versions) {
        if (auto entry = entry_for(entries, iri, version)) out.emplace_back(entry);
        else out.emplace_back(std::string(iri));
    }
    return out;
}

std::vector<const env::EnvProject*> version_lookup(const std::vector<env::EnvProject>& entries, std::string_view iri,
                                                   const std::vector<std::string>& versions) {
    std::vector<const env::EnvProject*> out;
    for (auto& version : versions) {
        auto entry = entry_for(entries, iri, version);
        if (!entry) throw PmError("EnvLookupError::NotPresent", fmt::format("prioject {} is not present in environment", iri));
        out.push_back(entry);
    }
    return out;
}

DependenciesMode parse_dependencies_mode(std::string_view text) {
    if (text == "NONE") return DependenciesMode::None;
    if (text == "DEPS") return DependenciesMode::Deps;
    if (text == "DEPS_STD") return DependenciesMode::DepsStd;
    if (text == "STD") return DependenciesMode::Std;
    throw PmError("DependenciesParseError", fmt::format("invalid dependencies mode `{}`", text));
}

void validate_info(const model::InterchangeProjectInfoRaw& info) {
    if (auto error = semver_error(info.version))
        throw PmError("InterchangeProjectValidationError::InvalidProjectVersion", fmt::format("invalid project version `{}`", info.version),
                      std::make_shared<PmError>("SemVerParse", *error));
    for (auto& usage : info.usage) {
        auto resource = std::get_if<model::UsageResource>(&usage);
        if (!resource) continue;
        if (auto error = iri::parse_error(resource->resource))
            throw PmError("InterchangeProjectValidationError::InvalidUsageResource", fmt::format("invalid usage resource `{}`", resource->resource),
                          std::make_shared<PmError>("IriParseError", *error));
        if (resource->version_constraint) {
            try {
                VersionReq::parse(*resource->version_constraint);
            } catch (const PmError& e) {
                throw PmError("InterchangeProjectValidationError::InvalidUsageVersionConstraint",
                              fmt::format("invalid usage version constraint `{}`", *resource->version_constraint), std::make_shared<PmError>(e));
            }
        }
    }
}

std::vector<Resolved> resolve_in_environment(const env::LocalDirectoryEnvironment& environment,
                                             const std::vector<model::InterchangeProjectUsageRaw>& usages,
                                             const stdlib::ProjectMap& provided) {
    std::vector<Resolved> out;
    std::set<std::string> seen;
    std::deque<model::InterchangeProjectUsageRaw> queue(usages.begin(), usages.end());
    auto& entries = environment.metadata.projects;
    while (!queue.empty()) {
        auto usage = queue.front();
        queue.pop_front();
        auto resource = std::get_if<model::UsageResource>(&usage);
        if (!resource) continue;
        const std::string& iri = resource->resource;
        if (provided.count(iri) || seen.count(iri)) continue;
        std::optional<VersionReq> req;
        if (resource->version_constraint) req = VersionReq::parse(*resource->version_constraint);
        const env::EnvProject* best = nullptr;
        std::optional<Version> best_version;
        for (auto& entry : entries) {
            if (std::find(entry.identifiers.begin(), entry.identifiers.end(), iri) == entry.identifiers.end()) continue;
            Version v;
            try {
                v = Version::parse(entry.version);
            } catch (const PmError&) {
                continue;
            }
            if (req && !req->matches(v)) continue;
            if (!best_version || *best_version < v) {
                best_version = v;
                best = &entry;
            }
        }
        if (!best)
            throw PmError("ResolutionError::NoSolution",
                          fmt::format("failed to satisfy usage constraints:\nno usable version of `{}` matches the {} version constraint `{}`", iri,
                                      req ? "requested" : "default", req ? req->text() : "*"));
        seen.insert(iri);
        out.push_back({iri, best});
        auto files = project::get_project(environment.entry_location(*best));
        if (files.info)
            for (auto& u : files.info->usage) queue.push_back(u);
    }
    return out;
}

}  // namespace pelmar_core::env_lookup
