#pragma once
// Implicit specialisations: every type that analysis transforms specialises
// standard-library elements chosen by its kind and its place in the model (a
// part usage subsets `Parts::parts`, a part definition subclassifies
// `Parts::Part`, a nested action subsets `Actions::Action::subactions`, ...).
// The relationships added are implied and marked as added by analysis; a
// type that already specialises the library element (explicitly or through
// its supertypes) gets nothing, and a conjugated type gets none at all.

#include <radude/sysml.model/element.hpp>
#include <radude/sysml.model/generated/classes.hpp>
#include <radude/sysml.stdlib/cached.hpp>

#include <radude/basic_parser/diagnostic.hpp>
#include <radude/basic_parser/static_index.hpp>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

namespace radude::sysml {

/// The role of the main implicit supertype of a type, by its kind and place.
stdlib::ImplicitSpecializationKind implicit_specialization_kind(const Type& type);

/// The relationship kind used for a type kind: Specialization for `Type`,
/// Subclassification for classifiers, Redefinition for payload features,
/// Subsetting for other features; `Element` (none) for every other kind.
Types default_implicit_relationship(Types kind);

/// One requested implicit specialisation: the role, and the relationship to
/// create (`Element` for the default of the type's kind).
struct GeneralType {
    stdlib::ImplicitSpecializationKind kind;
    Types relationship = Types::Element;
};

/// Receives an analysis diagnostic: the element, its code, the message and
/// its related information.
using SemaDiagnostic = std::function<void(const Element& element, std::string_view code, std::string message,
                                          std::vector<DiagnosticRelatedInformation> related)>;

/// Adds the implied relationship to the library element of each role, in
/// order, skipping what the type already specialises; reports missing
/// library elements and elements of the wrong metaclass. A missing library
/// element's report points at the top-level elements of `index` (when
/// given) named like the first segment of its path.
void add_implicit_supertypes(Type& type, std::span<const GeneralType> roles, const stdlib::Cached& cache,
                             const SemaDiagnostic& report, const StaticIndex* index = nullptr);

/// Adds the type's implicit supertypes (unless it has them or is
/// conjugated), its implied redefinitions and its name from its naming
/// feature, once its general types have been resolved; for a driver that
/// completes each type exactly once.
void complete_resolved_type(Type& type, const stdlib::Cached& cache, const SemaDiagnostic& report,
                            const StaticIndex* index = nullptr);

/// The occurrence a feature's performances and checks belong to: the part
/// owning a composite action, the structure owning a step, the owner of an
/// item's checked constraint or of a view's viewpoint; enclosed and nested
/// performances climb to their first owner that is not a feature. Otherwise
/// the feature itself. None when the climb ends without an owning type.
Type* enclosing_occurrence_context(const Feature& feature);

/// Removes every relationship analysis added to the document's types.
void remove_implied_relationships(GeneratedDocument& document);

}  // namespace radude::sysml
