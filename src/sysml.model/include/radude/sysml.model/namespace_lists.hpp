#pragma once
// The two lists of a namespace as typed lists: the metadata prefixes admit
// owning memberships, the children memberships, imports and exposes. Adding
// or replacing an entry through them checks the relationship kind first; a
// kind the list does not admit is a contract failure.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <cstdint>
#include <memory_resource>

namespace radude::sysml {

enum class NamespaceList : std::uint8_t { Prefixes, Children };

/// True when the list admits relationships of `kind`: the owning membership
/// kinds for the prefixes; every membership kind, `MembershipImport`,
/// `NamespaceImport`, `MembershipExpose` and `NamespaceExpose` for the children.
bool admits_relationship(NamespaceList list, Types kind) noexcept;

/// Appends (relationship, element) to the namespace's list after the kind
/// check and the list's target check; returns the new index. The list alone
/// changes: no ownership and no hooks (those are the adapter's).
std::uint32_t runtime_push_back(Namespace& ns, NamespaceList list, Relationship& relationship, Element& element,
                                std::pmr::memory_resource* resource = nullptr);
/// Overwrites entry `index` after the same checks; returns the old element.
Element* runtime_replace_at(Namespace& ns, NamespaceList list, std::uint32_t index, Relationship& relationship,
                            Element& element);

}  // namespace radude::sysml
