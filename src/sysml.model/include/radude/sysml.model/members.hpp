#pragma once
// Member names and visibility of memberships and imports, and the look-up
// of a namespace's member by name.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <optional>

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

/// True for `Import`, `NamespaceImport`, `MembershipImport` and the expose kinds.
bool is_import_kind(Types kind) noexcept;
bool is_expose_kind(Types kind) noexcept;

/// The membership that introduces `name` in the namespace (as a member name
/// or short name), through the namespace's name index: the first membership
/// indexed under the name; none when the namespace has no index.
Membership* find_member(const Namespace& ns, const StringID& name) noexcept;

}  // namespace radude::sysml
