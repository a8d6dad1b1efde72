// Member names, visibility and member look-up by name.

#include "radude/sysml.model/members.hpp"

namespace radude::sysml {

bool is_import_kind(Types kind) noexcept { return is_subtype_kind(kind, Types::Import); }

bool is_expose_kind(Types kind) noexcept { return is_metamodel_subtype_kind(kind, Types::Expose); }

namespace {
constexpr unsigned unset_visibility = static_cast<unsigned>(VisibilityKind::Unset);
constexpr unsigned visibility_mask = (1u << header::visibility.width) - 1;
}  // namespace

VisibilityKind visibility(const Relationship& relationship) noexcept {
    auto bits = relationship.get_header(header::visibility);
    if (bits != unset_visibility) return static_cast<VisibilityKind>(bits);
    return is_import_kind(relationship.type_id()) ? VisibilityKind::Private : VisibilityKind::Public;
}

bool is_visibility_unset(const Element& element) noexcept {
    return element.get_header(header::visibility) == unset_visibility;
}

bool try_set_visibility(Relationship& relationship, std::optional<VisibilityKind> value) noexcept {
    if (is_expose_kind(relationship.type_id())) return false;
    relationship.set_header(header::visibility, value ? static_cast<unsigned>(*value) & visibility_mask : unset_visibility);
    return true;
}

std::optional<StringID> member_name(const Membership& membership) noexcept {
    if (membership.type_id() == Types::Membership) return membership.name();
    const Element* member = membership.member_element();
    return member != nullptr ? member->name() : std::nullopt;
}

std::optional<StringID> member_short_name(const Membership& membership) noexcept {
    if (membership.type_id() == Types::Membership) return membership.short_name();
    const Element* member = membership.member_element();
    return member != nullptr ? member->short_name() : std::nullopt;
}

Namespace* membership_owning_namespace(const Membership& membership) noexcept {
    return as<Namespace>(membership.owner_link());
}

ElementId member_element_id(const Membership& membership) {
    const Element* member = membership.member_element();
    return member != nullptr ? member->element_id() : ElementId{};
}

bool is_initial_node(const Membership& membership) noexcept {
    return membership.type_id() == Types::Membership && !membership.name() && !membership.short_name() &&
           membership.get_header(header::membership_flag) != 0;
}

void set_is_initial_node(Membership& membership, bool value) noexcept {
    membership.set_header(header::membership_flag, value ? 1u : 0u);
}

Element* owned_member_element(const OwningMembership& membership) noexcept { return membership.member_element(); }
ElementId owned_member_element_id(const OwningMembership& membership) { return member_element_id(membership); }
std::optional<StringID> owned_member_name(const OwningMembership& membership) noexcept {
    return member_name(membership);
}
std::optional<StringID> owned_member_short_name(const OwningMembership& membership) noexcept {
    return member_short_name(membership);
}

Feature* owned_member_parameter(const ParameterMembership& membership) noexcept {
    return as<Feature>(membership.member_element());
}

RequirementUsage* owned_objective_requirement(const ObjectiveMembership& membership) noexcept {
    return as<RequirementUsage>(membership.member_element());
}

Membership* imported_membership(const MembershipImport& import) noexcept {
    return as<Membership>(import.imported_element());
}

Namespace* imported_namespace(const NamespaceImport& import) noexcept { return as<Namespace>(import.imported_element()); }

Element* first_source(const Relationship& relationship) noexcept {
    auto source = relationship.source();
    return source.empty() ? nullptr : source[0];
}

Element* first_target(const Relationship& relationship) noexcept {
    auto target = relationship.target();
    return target.empty() ? nullptr : target[0];
}

std::vector<Element*> related_elements_of(const Relationship& relationship) {
    auto source = relationship.source();
    auto target = relationship.target();
    std::vector<Element*> out(source.begin(), source.end());
    out.insert(out.end(), target.begin(), target.end());
    return out;
}

Membership* find_member(const Namespace& ns, const StringID& name) noexcept {
    const NameIndex* index = ns.name_index();
    if (index == nullptr || name.view().empty()) return nullptr;
    return index->find(name);
}

}  // namespace radude::sysml
