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
#include <optional>
#include <span>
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
/// order. In a library document, a feature that is itself the element of the
/// first role drops that role; of the roles' library elements only the most
/// specific stay (one that another specialises is dropped); what the type
/// already specialises is skipped. Reports table entries and library
/// elements that are missing and elements of the wrong metaclass. A missing
/// library element's report points at the top-level elements of `index`
/// (when given) named like the first segment of its path.
void add_implicit_supertypes(Type& type, std::span<const GeneralType> roles, const stdlib::Cached& cache,
                             const SemaDiagnostic& report, const StaticIndex* index = nullptr);

/// The same for one role, without the library self case and the filter.
void add_implicit_supertype(Type& type, GeneralType role, const stdlib::Cached& cache, const SemaDiagnostic& report,
                            const StaticIndex* index = nullptr);

/// The library element chosen for the element's kind in the role; reports
/// an internal error when the table has none.
std::optional<stdlib::ImplicitSupertype> implicit_supertype_or_report(const Element& element, GeneralType role,
                                                                     const SemaDiagnostic& report);

/// Makes `type` specialise `general` by the role's relationship (the kind's
/// default when the role names none): a Subclassification of a classifier,
/// a Subsetting or Redefinition of a feature, or a Specialization. Reports a
/// general of the wrong metaclass; skips the type itself, a general already
/// in the heritage list and one the type already specialises.
void add_implicit_specialization(Type& type, Element& general, GeneralType role, const SemaDiagnostic& report);

/// Marks a relationship as added by analysis: implied, never transformed or
/// resolved again, skipped by validation; a Redefinition is registered in its
/// owning type's redefinition map.
void mark_implied_by_sema(Relationship& relationship);

/// Makes room for `extra` more entries in the type's heritage list.
void reserve_heritage(Type& type, std::uint32_t extra);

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
