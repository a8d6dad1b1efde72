#pragma once
// The questions asked most often of types and usages: abstractness,
// sufficiency, conjugation, multiplicity, inputs and outputs through
// conjugation, and for usages whether they are referential, variations or
// variants and which definition or usage owns them.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <vector>

namespace radude::sysml {

/// Declared abstract, or a variation.
bool is_abstract(const Type& type) noexcept;
bool is_abstract_explicitly(const Type& type) noexcept;
void set_abstract(Type& type, bool value) noexcept;
/// Always true for connection, allocation and interface definitions.
bool is_sufficient(const Type& type) noexcept;
bool is_sufficient_explicitly(const Type& type) noexcept;
void set_sufficient(Type& type, bool value) noexcept;

/// The first `Conjugation` or `PortConjugation` of the heritage list.
Relationship* owned_conjugator(const Type& type) noexcept;
bool is_conjugated(const Type& type) noexcept;

/// The declared multiplicity range; in a KerML document also the first
/// owned `Multiplicity` member.
Feature* multiplicity(const Type& type) noexcept;

/// The directed features of the type's body, own and inherited, that are
/// inputs (in or inout) or outputs (out or inout), seen through the type's
/// conjugations: a conjugated type shows the features of the type it
/// conjugates with the directions swapped.
std::vector<Feature*> inputs(const Type& type);
std::vector<Feature*> outputs(const Type& type);

bool may_time_vary(const Usage& usage) noexcept;
void set_may_time_vary(Usage& usage, bool value) noexcept;
/// Not composite.
bool is_reference(const Usage& usage) noexcept;
bool is_reference_explicitly(const Usage& usage) noexcept;
void set_reference(Usage& usage, bool value) noexcept;
bool is_variation(const Usage& usage) noexcept;
void set_variation(Usage& usage, bool value) noexcept;
/// Owned through a `VariantMembership`.
bool is_variant(const Usage& usage) noexcept;
/// The owning type when the usage is owned by it and it is a definition (a usage).
Definition* owning_definition(const Usage& usage) noexcept;
Usage* owning_usage(const Usage& usage) noexcept;

/// A composite state usage that is no state subaction, directly inside a
/// state usage or definition whose parallel flag equals `is_parallel`.
bool is_substate_usage(const StateUsage& state, bool is_parallel) noexcept;

}  // namespace radude::sysml
