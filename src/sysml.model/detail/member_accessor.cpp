#include "radude/sysml.model/member_accessor.hpp"

#include "radude/sysml.model/document.hpp"

namespace radude::sysml::detail {

namespace {
RelatedElementOptions options_for(Types kind, std::uint8_t name_id) {
    return {static_cast<std::uint8_t>(RelatedElements::is_releasing_kind(kind) ? 1 : 0), name_id};
}
}  // namespace

namespace {
/// A slot relationship always has its element, of the class the slot holds.
Element& checked_element(Element* element, Types element_class) {
    if (element == nullptr || !is_subtype_kind(element->type_id(), element_class)) [[unlikely]]
        ::radude::contract_failure_with_message("Postcondition failed: self", std::source_location::current(), "The member's relationship holds no element of its class");
    return *element;
}

/// A transition feature membership says which of the three slots it fills.
void mark_transition_feature(Relationship& relationship, Types element_class) {
    if (relationship.type_id() != Types::TransitionFeatureMembership) return;
    TransitionFeatureKind kind = element_class == Types::AcceptActionUsage ? TransitionFeatureKind::Trigger
                                 : element_class == Types::Expression      ? TransitionFeatureKind::Guard
                                                                           : TransitionFeatureKind::Effect;
    relationship.set_header(header::transition_feature_kind, static_cast<unsigned>(kind));
}
}  // namespace

related_element_t SlotOperations::set(Element& owner, Element*& slot, Types kind, Element& element,
                                      std::uint8_t name_id, ReferenceInfo reference, Types element_class) {
    auto* current = static_cast<Relationship*>(slot);
    if (current != nullptr && current->type_id() == kind) {
        Element* old = current->related_element();
        if (old != &element) {
            RelatedElements::remove_relationship(owner, *current, old, true, false);
            RelatedElements::link_related_element(owner, *current, element, reference, options_for(kind, name_id));
            mark_transition_feature(*current, element_class);
        }
        return {kind, element.type_id(), current, &element};
    }
    Relationship& fresh = cast<Relationship>(owner.document_ref().make_element(kind));
    return set(owner, slot, fresh, element, name_id, reference, element_class);
}

related_element_t SlotOperations::set(Element& owner, Element*& slot, Relationship& relationship, Element& element,
                                      std::uint8_t name_id, ReferenceInfo reference, Types element_class) {
    auto* current = static_cast<Relationship*>(slot);
    Types kind = relationship.type_id();
    if (current == &relationship) return set(owner, slot, kind, element, name_id, reference, element_class);
    if (current != nullptr) {
        slot = nullptr;
        RelatedElements::remove_relationship(owner, *current, current->related_element(), false, false);
    }
    slot = &relationship;
    RelatedElements::link_related_element(owner, relationship, element, reference, options_for(kind, name_id));
    mark_transition_feature(relationship, element_class);
    return {kind, element.type_id(), &relationship, &element};
}

void SlotOperations::remove(Element& owner, Element*& slot) {
    auto* current = static_cast<Relationship*>(std::exchange(slot, nullptr));
    if (current != nullptr) RelatedElements::remove_relationship(owner, *current, current->related_element(), false, false);
}

Element* SlotOperations::extract(Element& owner, Element*& slot, Types element_class) {
    auto* current = static_cast<Relationship*>(slot);
    if (current == nullptr) return nullptr;
    Element& element = checked_element(current->related_element(), element_class);
    slot = nullptr;
    RelatedElements::remove_relationship(owner, *current, &element, false, true);
    return &element;
}

related_element_t SlotOperations::create(Element& owner, Element*& slot, Types kind, Types element_kind,
                                         Types element_class) {
    Element& element = owner.document_ref().make_element(element_kind);
    return set(owner, slot, kind, element, 1, std::nullopt, element_class);
}

related_element_t SlotOperations::ensure(Element& owner, Element*& slot, Types kind, Types element_kind) {
    if (auto* current = static_cast<Relationship*>(slot)) {
        Element& element = checked_element(current->related_element(), element_kind);
        return {current->type_id(), element.type_id(), current, &element};
    }
    return create(owner, slot, kind, element_kind, element_kind);
}

}  // namespace radude::sysml::detail
