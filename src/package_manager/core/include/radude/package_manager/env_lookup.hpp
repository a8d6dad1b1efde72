#pragma once
// Finding installed projects in an environment's entries by IRI and version
// (exact text comparisons), resolving a dependency closure within an
// environment, and the dependencies modes of source listing.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "radude/package_manager/env.hpp"
#include "radude/package_manager/stdlib.hpp"

namespace pelmar_core::env_lookup {

// The `version` of every entry listing the IRI, in entry order, duplicates kept.
std::vector<std::string> environment_versions(const std::vector<env::EnvProject>& entries, std::string_view iri);
// The first entry with that version whose identifiers hold the IRI.
const env::EnvProject* entry_for(const std::vector<env::EnvProject>& entries, std::string_view iri, std::string_view version);

// One candidate per listed version (a failure item holds the IRI), or the
// not-found reason "environment does not contain this project".
struct NotFound {
    std::string reason;
};
using Candidate = std::variant<const env::EnvProject*, std::string>;
std::variant<std::vector<Candidate>, NotFound> candidates(const std::vector<env::EnvProject>& entries, std::string_view iri);
// The entries of the given versions, in order; throws on the first version
// without an entry ("EnvLookupError::NotPresent").
std::vector<const env::EnvProject*> version_lookup(const std::vector<env::EnvProject>& entries, std::string_view iri,
                                                   const std::vector<std::string>& versions);

enum class DependenciesMode { None, Deps, DepsStd, Std };
// Throws `PmError` "DependenciesParseError": "invalid dependencies mode `{}`".
DependenciesMode parse_dependencies_mode(std::string_view text);

// A resolved project of the environment with the IRI it was reached by.
struct Resolved {
    std::string iri;
    const env::EnvProject* entry;
};
// Resolves the usages' closure among the installed entries; usages naming a
// provided IRI are satisfied without the environment. Throws `PmError`
// "ResolutionError::NoSolution" ("failed to satisfy usage constraints:\n...").
std::vector<Resolved> resolve_in_environment(const env::LocalDirectoryEnvironment& environment,
                                             const std::vector<model::InterchangeProjectUsageRaw>& usages,
                                             const stdlib::ProjectMap& provided);

// Checks the project information: the version is a semantic version, each
// usage's resource an IRI and its constraint a version requirement.
// Throws "InterchangeProjectValidationError::*".
void validate_info(const model::InterchangeProjectInfoRaw& info);

}  // namespace pelmar_core::env_lookup
