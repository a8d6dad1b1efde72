// Applying resolved references to relationship ends and resetting them.

#include "radude/sysml.model/references.hpp"

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/member_accessor.hpp"
#include "radude/sysml.model/members.hpp"
#include "radude/sysml.model/paths.hpp"
#include "radude/sysml.model/placeholders.hpp"

namespace radude::sysml {

namespace {

bool is_set(const Element* element) noexcept { return element != nullptr && !is_placeholder(*element); }

/// A membership referent stands for its member element.
Element& unwrap(Element& referent) noexcept {
    if (auto* membership = as<Membership>(&referent); membership && membership->member_element())
        return *membership->member_element();
    return referent;
}

std::string_view list_name(const Element& relationship) noexcept {
    if (is_any<Specialization, Conjugation>(relationship)) return "heritage";
    if (is<detail::TypeRelationship>(relationship) || is<detail::DeclarationRelationship>(relationship))
        return "type relationships";
    if (relationship.type_id() == Types::Annotation) return "about";
    return "children";
}

/// Puts `referent` in the relationship's entry of its owner's list and in
/// its own end, running the owner's hooks. With `check_displaced`, an entry
/// that held a set element is restored and reported unless `overwrite`.
ReferenceResult store(Relationship& relationship, Element& referent, std::optional<std::uint32_t> hint,
                      ReferenceDetails details, bool overwrite, bool check_displaced) {
    Element* owner = relationship.parent();
    GenericRelatedElements* list = owner != nullptr ? owner->list_holding(relationship) : nullptr;
    if (list == nullptr) {
        ::radude::detail::contract_violation_with_message("Postcondition failed: previous", std::source_location::current(),
                                                "Internal error: referencing relationship {} is not in its "
                                                "parent's {} container!",
                                                kind_name(relationship.type_id()), list_name(relationship));
    }
    auto displaced = list->runtime_replace_relationship_end_non_notifying(relationship, referent, hint);
    if (!displaced) {
        ::radude::detail::contract_violation_with_message("Postcondition failed: previous", std::source_location::current(),
                                                "Internal error: referencing relationship {} is not in its "
                                                "parent's {} container!",
                                                kind_name(relationship.type_id()), list_name(relationship));
    }
    Element* old = *displaced;
    if (check_displaced && !overwrite && is_set(old)) {
        if (old != &referent) list->runtime_replace_relationship_end_non_notifying(relationship, *old, hint);
        return {AlreadySet{old, &referent}};
    }
    owner->on_relationship_removed(relationship, old);
    // An element the relationship owned (a chain written in place) goes with it.
    Element* current = relationship.related_element();
    if (current != nullptr && current->parent() == &relationship) relationship.reset_relationship(false);
    relationship.set_related_element(referent, details.reference_id, {0, static_cast<std::uint8_t>(details.name)});
    owner->on_relationship_added(relationship, &referent);
    return {ReferenceOk{&referent, details}};
}

/// True when the owner keeps the relationship in one of its lists.
bool has_list_owner(const Relationship& relationship) noexcept {
    const Element* owner = relationship.parent();
    return owner != nullptr && const_cast<Element*>(owner)->list_holding(relationship) != nullptr;
}

Types first_target_kind(Types relationship) noexcept {
    auto kinds = relationship_target_types(relationship);
    return kinds.empty() ? Types::Element : kinds.front();
}

/// The class a member type relationship's slot accepts.
Types slot_class(Types relationship, ReferenceEnd end) noexcept {
    return member_slot_class(relationship, end == ReferenceEnd::Target);
}

Element* current_end(Relationship& relationship) noexcept { return relationship.related_element(); }

/// The single slot of its owner that holds the membership (the referent of an
/// assignment, the source of a transition, the referenced element of a
/// metadata access expression), else null.
Element** single_slot_holding(Membership& membership) noexcept {
    Element* owner = membership.parent();
    if (owner == nullptr) return nullptr;
    Element** slot = nullptr;
    switch (owner->type_id()) {
    case Types::AssignmentActionUsage: slot = &static_cast<AssignmentActionUsage*>(owner)->referent_member_slot(); break;
    case Types::TransitionUsage: slot = &static_cast<TransitionUsage*>(owner)->source_member_slot(); break;
    case Types::MetadataAccessExpression:
        slot = &static_cast<MetadataAccessExpression*>(owner)->referenced_element_member_slot();
        break;
    default: return nullptr;
    }
    return *slot == &membership ? slot : nullptr;
}

ReferenceResult apply_membership(Membership& membership, Element& referent, std::optional<std::uint32_t> hint,
                                 ReferenceDetails details, bool overwrite) {
    Element& target = unwrap(referent);
    if (!overwrite && is_set(membership.member_element())) return {AlreadySet{membership.member_element(), &target}};
    auto stored = set_reference_on(membership, target, hint, details);
    if (const auto* wrong = std::get_if<WrongKind>(&stored)) return {*wrong};
    return {ReferenceOk{&target, details}};
}

/// The client (source) or supplier (target) end of a dependency: at the
/// index hint, else at the entry with the same reference id, else appended.
ReferenceResult apply_dependency(Dependency& dependency, Element& referent, std::optional<std::uint32_t> hint,
                                 ReferenceDetails details, bool overwrite) {
    Element& target = unwrap(referent);
    DependencyEndsAccessor ends =
        details.end == ReferenceEnd::Source ? dependency.clients() : dependency.suppliers();
    std::optional<std::uint32_t> index;
    if (hint && *hint < ends.size()) {
        index = hint;
    } else if (details.reference_id) {
        for (std::uint32_t i = 0; i < ends.size(); ++i)
            if (ends.reference_id(i) == details.reference_id) {
                index = i;
                break;
            }
    }
    auto name = static_cast<std::uint8_t>(details.name);
    if (!index) {
        ends.push_back(target, name, details.reference_id);
        return {ReferenceOk{&target, details}};
    }
    Element* existing = ends.at(*index);
    if (!overwrite && is_set(existing)) return {AlreadySet{existing, &target}};
    ends.replace_at(*index, target, name, details.reference_id);
    return {ReferenceOk{&target, details}};
}

ReferenceResult apply_import(Import& import, Element& referent, std::optional<std::uint32_t> hint,
                             ReferenceDetails details, bool overwrite, bool membership_import) {
    Element& target = membership_import ? referent : unwrap(referent);
    if (!overwrite && is_set(import.imported_element())) return {AlreadySet{import.imported_element(), &target}};
    Types expected = membership_import ? Types::Membership : Types::Namespace;
    if (!is_subtype_kind(target.type_id(), expected)) return {WrongKind{expected, &target}};
    if (!is<Namespace>(import.parent()) || !has_list_owner(import)) return {ReferenceOk{&target, details}};
    return store(import, target, hint, details, overwrite, true);
}

ReferenceResult apply_declared(Relationship& relationship, Element& referent, std::optional<std::uint32_t> hint,
                               ReferenceDetails details, bool overwrite) {
    Element* target = &unwrap(referent);
    if (relationship.type_id() == Types::ConjugatedPortTyping && target->type_id() == Types::PortDefinition)
        if (auto* conjugate = static_cast<PortDefinition*>(target)->conjugated_port_definition()) target = conjugate;
    if (!is_valid_relationship_target(relationship.type_id(), target->type_id()))
        return {WrongKind{first_target_kind(relationship.type_id()), target}};
    if (!is<Type>(relationship.parent())) return {ReferenceOk{target, details}};
    return store(relationship, *target, hint, details, overwrite, true);
}

ReferenceResult apply_member_form(detail::TypeRelationship& relationship, Element& referent,
                                  ReferenceDetails details, bool overwrite) {
    Element& target = unwrap(referent);
    bool target_slot = details.end == ReferenceEnd::Target;
    Element* existing = target_slot ? relationship.target_element() : relationship.source_element();
    if (!overwrite && is_set(existing)) return {AlreadySet{existing, &target}};
    Types accepted = slot_class(relationship.type_id(), details.end);
    if (!is_subtype_kind(target.type_id(), accepted))
        return {WrongKind{first_target_kind(relationship.type_id()), &target}};
    if (relationship.try_set(target_slot, target, static_cast<std::uint8_t>(details.name), details.reference_id) ==
        nullptr)
        ::radude::contract_failure_with_message(
            "Postcondition failed: accessor.try_set(reference.ref.cast<T>(), ctx.info.name, ctx.info.reference_id())", std::source_location::current(),
            "The reference slot refused a referent of its own class");
    return {ReferenceOk{&target, details}};
}

ReferenceLink link_word(const Relationship& relationship) noexcept {
    if (const auto* m = as<Membership>(&relationship)) return m->member_element_link();
    if (const auto* i = as<Import>(&relationship)) return i->imported_element_link();
    if (const auto* t = as<detail::TypeRelationship>(&relationship)) return t->target_element_link();
    if (const auto* d = as<detail::DeclarationRelationship>(&relationship)) return d->target_element_link();
    return {};
}

ReferenceDetails stored_details(const Relationship& relationship) noexcept {
    return link_details(link_word(relationship)).value_or(ReferenceDetails{});
}

ResetReferenceResult reset_through_list(Relationship& relationship, Element& expected, Element& placeholder) {
    Element* found = current_end(relationship);
    if (found != &expected) return {found, &expected, false};
    if (!has_list_owner(relationship)) return {found, &expected, true};
    store(relationship, placeholder, std::nullopt, stored_details(relationship), true, false);
    return {found, &expected, true};
}

ResetReferenceResult reset_member_form(detail::TypeRelationship& relationship, Element& expected) {
    for (bool target_slot : {false, true}) {
        Element* held = target_slot ? relationship.target_element() : relationship.source_element();
        if (held != &expected) continue;
        ReferenceEnd end = target_slot ? ReferenceEnd::Target : ReferenceEnd::Source;
        Types cls = slot_class(relationship.type_id(), end);
        Element& placeholder = cls == Types::Feature ? static_cast<Element&>(placeholder_feature_reference())
                                                     : static_cast<Element&>(placeholder_classifier_reference());
        auto link = target_slot ? relationship.target_element_link() : relationship.source_element_link();
        auto id = link_details(link).value_or(ReferenceDetails{}).reference_id;
        if (relationship.try_set(target_slot, placeholder, static_cast<std::uint8_t>(NameID::Regular), id) == nullptr)
            ::radude::contract_failure_with_message(
                target_slot ? "Postcondition failed: target.try_set(select_placeholder_reference(type_enum_v<Tgt>)."
                              "template cast<Tgt>(), NameID::Regular, target.reference_metadata().and_then("
                              "&ReferenceInfo::reference_id))"
                            : "Postcondition failed: source.try_set(select_placeholder_reference(type_enum_v<Src>)."
                              "template cast<Src>(), NameID::Regular, source.reference_metadata().and_then("
                              "&ReferenceInfo::reference_id))", std::source_location::current(),
                "The reference slot refused its placeholder");
        return {held, &expected, true};
    }
    return {nullptr, &expected, false};
}

/// Reverts the first client, else supplier, entry holding `expected`,
/// keeping that entry's reference id.
ResetReferenceResult reset_dependency(Dependency& dependency, Element& expected) {
    for (DependencyEndsAccessor ends : {dependency.clients(), dependency.suppliers()}) {
        for (std::uint32_t i = 0; i < ends.size(); ++i) {
            if (ends.at(i) != &expected) continue;
            ends.replace_at(i, placeholder_namespace_reference(), static_cast<std::uint8_t>(NameID::Regular),
                            ends.reference_id(i));
            return {&expected, &expected, true};
        }
    }
    return {nullptr, &expected, false};
}

}  // namespace

std::variant<bool, WrongKind> set_reference_on(Membership& membership, Element& referent,
                                               std::optional<std::uint32_t> index_hint, ReferenceDetails details) {
    if (Element** slot = single_slot_holding(membership)) {
        Element& owner = *membership.parent();
        if (owner.type_id() != Types::MetadataAccessExpression && !is<Feature>(referent))
            return WrongKind{Types::Feature, &referent};
        detail::SlotOperations::set(owner, *slot, membership.type_id(), referent,
                                    static_cast<std::uint8_t>(details.name), details.reference_id);
        return true;
    }
    if (!is<Namespace>(membership.parent()) || !has_list_owner(membership)) return false;
    store(membership, referent, index_hint, details, true, false);
    return true;
}

ReferenceResult apply_member_relationship_reference_to(detail::TypeRelationship& relationship, Element& referent,
                                                       ReferenceDetails details, bool overwrite) {
    if (is<Type>(relationship.parent())) [[unlikely]]
        ::radude::detail::contract_violation_with_message("Precondition failed: !referent.parent().is<Type>()",
                                                std::source_location::current(), "{}",
                                                "Expected a member relationship, not a declaration relationship");
    return apply_member_form(relationship, referent, details, overwrite);
}

ResetReferenceResult reset_reference_on(Membership& membership, Element& expected) {
    Element* found = membership.member_element();
    if (found != &expected) return {found, &expected, false};
    auto stored = set_reference_on(membership, placeholder_feature_reference(), std::nullopt,
                                   link_details(membership.member_element_link()).value_or(ReferenceDetails{}));
    if (std::holds_alternative<WrongKind>(stored)) [[unlikely]]
        ::radude::contract_failure_with_message("Postcondition failed: set_reference_on(referent, placeholder_feature_reference(), "
                                 "std::nullopt, referent.member_element_reference_metadata().value_or(ReferenceInfo{}))", std::source_location::current(),
                                 "A membership refused the placeholder feature");
    return {found, &expected, true};
}

std::optional<ReferenceDetails> link_details(ReferenceLink link) noexcept {
    // A back-linked word is an address: its metadata is the back-link's.
    auto metadata = link.metadata();
    if (!metadata) return std::nullopt;
    return ReferenceDetails::unpack(*metadata);
}

std::string_view to_string(NameID name) noexcept {
    switch (name) {
    case NameID::Short: return "short";
    case NameID::Regular: return "regular";
    }
    return "unknown";
}

std::string_view to_string(ReferenceEnd end) noexcept {
    switch (end) {
    case ReferenceEnd::Source: return "source";
    case ReferenceEnd::Target: return "target";
    }
    return "unknown";
}

std::optional<ReferenceDetails> member_element_reference_metadata(const Membership& membership) noexcept {
    return link_details(membership.member_element_link());
}

ReferenceResult apply_reference_to(Relationship& relationship, Element& referent,
                                   std::optional<std::uint32_t> index_hint, ReferenceDetails details,
                                   bool overwrite) {
    Types kind = relationship.type_id();
    if (is<Membership>(relationship))
        return apply_membership(static_cast<Membership&>(relationship), referent, index_hint, details, overwrite);
    switch (kind) {
    case Types::NamespaceImport:
    case Types::NamespaceExpose:
        return apply_import(static_cast<Import&>(relationship), referent, index_hint, details, overwrite, false);
    case Types::MembershipImport:
    case Types::MembershipExpose:
        return apply_import(static_cast<Import&>(relationship), referent, index_hint, details, overwrite, true);
    case Types::Dependency:
        return apply_dependency(static_cast<Dependency&>(relationship), referent, index_hint, details, overwrite);
    case Types::Annotation: {
        Element& target = unwrap(referent);
        Element* existing = static_cast<Annotation&>(relationship).related_element();
        if (!overwrite && is_set(existing) && existing->parent() != &relationship) return {AlreadySet{existing, &target}};
        if (!has_list_owner(relationship)) return {ReferenceOk{&target, details}};
        return store(relationship, target, index_hint, details, overwrite, true);
    }
    default: break;
    }
    if (is<detail::TypeRelationship>(relationship)) {
        if (is<Type>(relationship.parent())) return apply_declared(relationship, referent, index_hint, details, overwrite);
        return apply_member_form(static_cast<detail::TypeRelationship&>(relationship), referent, details, overwrite);
    }
    if (is<detail::DeclarationRelationship>(relationship)) {
        // Feature chainings, intersectings, unionings and differencings test
        // an end that is already set before the referent's kind.
        if (Element* existing = relationship.related_element(); !overwrite && is_set(existing))
            return {AlreadySet{existing, &unwrap(referent)}};
        return apply_declared(relationship, referent, index_hint, details, overwrite);
    }
    ::radude::detail::contract_violation_with_message("Unreachable", std::source_location::current(),
                                            "{} holds no references", kind_name(kind));
}

ResetReferenceResult reset_reference(Relationship& relationship, Element& expected) {
    Types kind = relationship.type_id();
    if (is<Membership>(relationship)) return reset_reference_on(static_cast<Membership&>(relationship), expected);
    if (kind == Types::Dependency) return reset_dependency(static_cast<Dependency&>(relationship), expected);
    switch (kind) {
    case Types::NamespaceImport:
    case Types::NamespaceExpose:
        return reset_through_list(relationship, expected, placeholder_namespace_reference());
    case Types::MembershipImport:
    case Types::MembershipExpose:
        return reset_through_list(relationship, expected, placeholder_membership_reference());
    case Types::Annotation: return reset_through_list(relationship, expected, placeholder_element_reference());
    default: break;
    }
    if (is<detail::TypeRelationship>(relationship)) {
        if (!is<Type>(relationship.parent()))
            return reset_member_form(static_cast<detail::TypeRelationship&>(relationship), expected);
        bool port_kind = kind == Types::Subclassification || kind == Types::ConjugatedPortTyping ||
                         kind == Types::PortConjugation;
        Element& placeholder = port_kind ? static_cast<Element&>(placeholder_conjugated_port_definition_reference())
                                         : static_cast<Element&>(placeholder_feature_reference());
        return reset_through_list(relationship, expected, placeholder);
    }
    if (is<detail::DeclarationRelationship>(relationship)) {
        Element* found = current_end(relationship);
        if (found == nullptr) return {nullptr, &expected, false};
        return reset_through_list(relationship, expected, placeholder_feature_reference());
    }
    ::radude::detail::contract_violation_with_message("Unreachable", std::source_location::current(),
                                            "{} holds no references", kind_name(kind));
}

std::string format_reference_error(const WrongKind& error) {
    return fmt::format("Expected {} element but found {} ({})", kind_name(error.expected),
                       kind_name(error.found->type_id()), format_element_path(*error.found));
}

std::string format_reference_error(const AlreadySet& error) {
    return fmt::format("Cannot set reference to {}, reference is already set to {}",
                       format_element_path(*error.offered), format_element_path(*error.existing));
}

std::string format_reference_error(const ReferenceResult& result) {
    if (const auto* w = result.wrong_kind()) return format_reference_error(*w);
    if (const auto* a = result.already_set()) return format_reference_error(*a);
    return {};
}

std::string format_reset_failure(const ResetReferenceResult& result) {
    std::string expected = result.expected ? format_element_path(*result.expected) : "none";
    if (result.found != nullptr)
        return fmt::format("Cannot reset reference {}, expected {}", format_element_path(*result.found), expected);
    return fmt::format("No matching reference to reset: {}", expected);
}

}  // namespace radude::sysml
