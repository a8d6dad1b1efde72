#pragma once
// Member names and visibility of memberships and imports, and the look-up
// of a namespace's member by name.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <optional>
#include <vector>

namespace radude::sysml {

/// The visibility bits; unset gives private for the import and expose kinds
/// and public for every other relationship.
VisibilityKind visibility(const Relationship& relationship) noexcept;
bool is_visibility_unset(const Element& element) noexcept;
/// Stores the visibility (unset when none); refused, returning false, for the
/// expose kinds.
bool try_set_visibility(Relationship& relationship, std::optional<VisibilityKind> value) noexcept;

/// The name a membership gives its member: a plain (alias) membership's own
/// name, else the member element's name; none when empty or missing.
std::optional<StringID> member_name(const Membership& membership) noexcept;
std::optional<StringID> member_short_name(const Membership& membership) noexcept;
/// The owner of a membership when it is a namespace.
Namespace* membership_owning_namespace(const Membership& membership) noexcept;

/// The element id of the member element; all zero when there is none.
ElementId member_element_id(const Membership& membership);

/// The initial node of an action body: a plain, unnamed membership flagged by
/// the builder. The setter stores the flag whatever the kind and names.
bool is_initial_node(const Membership& membership) noexcept;
void set_is_initial_node(Membership& membership, bool value) noexcept;

/// An owning membership's member element is its owned member element; these
/// are the membership forms under that name.
Element* owned_member_element(const OwningMembership& membership) noexcept;
ElementId owned_member_element_id(const OwningMembership& membership);
std::optional<StringID> owned_member_name(const OwningMembership& membership) noexcept;
std::optional<StringID> owned_member_short_name(const OwningMembership& membership) noexcept;
/// The owned member of a parameter membership, when it is a feature.
Feature* owned_member_parameter(const ParameterMembership& membership) noexcept;
/// The member element of an objective membership when it is a requirement usage.
RequirementUsage* owned_objective_requirement(const ObjectiveMembership& membership) noexcept;

/// The imported element of the import when it is a membership, respectively
/// a namespace; none otherwise.
Membership* imported_membership(const MembershipImport& import) noexcept;
Namespace* imported_namespace(const NamespaceImport& import) noexcept;

/// The first element of the relationship's source end, respectively target
/// end (`Relationship::source`, `Relationship::target`); null when empty.
Element* first_source(const Relationship& relationship) noexcept;
Element* first_target(const Relationship& relationship) noexcept;
/// Every source, then every target.
std::vector<Element*> related_elements_of(const Relationship& relationship);

/// True for `Import`, `NamespaceImport`, `MembershipImport` and the expose kinds.
bool is_import_kind(Types kind) noexcept;
bool is_expose_kind(Types kind) noexcept;

/// The membership that introduces `name` in the namespace (as a member name
/// or short name), through the namespace's name index: the first membership
/// indexed under the name; none when the namespace has no index.
Membership* find_member(const Namespace& ns, const StringID& name) noexcept;

}  // namespace radude::sysml
