#pragma once
// The validation registries of the two model languages, filled in a fixed
// order and shaped by the lint section of the configuration.

#include <radude/basic_parser/validation.hpp>
#include <radude/sysml.conf/config.hpp>

#include <memory>
#include <optional>

namespace radude::sysml {

/// The documentation address of a rule code: the documentation site's base
/// address followed by "/about/rules/<code>.html".
std::optional<StringID> rule_documentation_url(const StringID& code);

/// Registers the rules of the core language; in SysML mode the rules on type
/// operators and owned multiplicities, which SysML models never use, are left
/// out. `lint` may be null: every rule then takes its default.
void register_kerml_rules(ValidationRegistry& registry, const conf::Lint* lint, bool sysml_mode);
/// Registers the rules of the systems language.
void register_sysml_rules(ValidationRegistry& registry, const conf::Lint* lint);

/// Registries guarded by a reader-writer lock (shared between threads) and
/// unlocked ones (used from one thread).
std::shared_ptr<ModelValidationRegistry> make_kerml_validation_registry(const conf::Lint* lint);
std::shared_ptr<ModelValidationRegistry> make_kerml_validation_registry_unlocked(const conf::Lint* lint);
std::shared_ptr<ModelValidationRegistry> make_sysml_validation_registry(const conf::Lint* lint);
std::shared_ptr<ModelValidationRegistry> make_sysml_validation_registry_unlocked(const conf::Lint* lint);

}  // namespace radude::sysml
