// Typed access to a namespace's prefixes and children.

#include "radude/sysml.model/namespace_lists.hpp"

#include "radude/sysml.model/document.hpp"

namespace radude::sysml {

namespace {

GenericRelatedElements& list_of(Namespace& ns, NamespaceList list) noexcept {
    return list == NamespaceList::Prefixes ? ns.prefixes() : ns.owned_relationship_list();
}

void check_kind(NamespaceList list, const Relationship& relationship) {
    if (!admits_relationship(list, relationship.type_id())) [[unlikely]]
        ::radude::detail::contract_violation_with_message(
            "Precondition failed: relationship_reference::valid_subtypes.has(relationship.type_id())",
            std::source_location::current(), "Invalid relationship type {}", relationship.type_id());
}

}  // namespace

bool admits_relationship(NamespaceList list, Types kind) noexcept {
    if (list == NamespaceList::Prefixes) return is_subtype_kind(kind, Types::OwningMembership);
    switch (kind) {
    case Types::MembershipImport:
    case Types::NamespaceImport:
    case Types::MembershipExpose:
    case Types::NamespaceExpose: return true;
    default: return is_subtype_kind(kind, Types::Membership);
    }
}

std::uint32_t runtime_push_back(Namespace& ns, NamespaceList list, Relationship& relationship, Element& element,
                                std::pmr::memory_resource* resource) {
    check_kind(list, relationship);
    if (resource == nullptr) resource = &ns.document_ref().memory_resource();
    return list_of(ns, list).push_back_checked(relationship, element, resource);
}

Element* runtime_replace_at(Namespace& ns, NamespaceList list, std::uint32_t index, Relationship& relationship,
                            Element& element) {
    check_kind(list, relationship);
    return list_of(ns, list).replace_at(index, relationship, element);
}

}  // namespace radude::sysml
