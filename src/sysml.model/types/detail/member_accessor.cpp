#include "radude/sysml.model/member_accessor.hpp"

#include "radude/sysml.model/document.hpp"

namespace radude::sysml::detail {

namespace {
RelatedElementOptions options_for(Types kind, std::uint8_t name_id) {
    return {static_cast<std::uint8_t>(RelatedElements::is_owning_kind(kind) ? 1 : 0), name_id};
}
}  // namespace

related_element_t SlotOperations::set(Element& owner, Element*& slot, Types kind, Element& element,
                                      std::uint8_t name_id, ReferenceInfo reference) {
    auto* current = static_cast<Relationship*>(slot);
    if (current != nullptr && current->type_id() == kind) {
        Element* old = current->related_element();
        if (old != &element) {
            RelatedElements::remove_relationship(owner, *current, old, true, false);
            RelatedElements::link_related_element(owner, *current, element, reference, options_for(kind, name_id));
        }
        return {kind, element.type_id(), current, &element};
    }
    Relationship& fresh = cast<Relationship>(owner.document_ref().make_element(kind));
    if (current != nullptr) {
        slot = nullptr;
        RelatedElements::remove_relationship(owner, *current, current->related_element(), false, false);
    }
    slot = &fresh;
    RelatedElements::link_related_element(owner, fresh, element, reference, options_for(kind, name_id));
    return {kind, element.type_id(), &fresh, &element};
}

void SlotOperations::remove(Element& owner, Element*& slot) {
    auto* current = static_cast<Relationship*>(std::exchange(slot, nullptr));
    if (current != nullptr) RelatedElements::remove_relationship(owner, *current, current->related_element(), false, false);
}

Element* SlotOperations::extract(Element& owner, Element*& slot) {
    auto* current = static_cast<Relationship*>(std::exchange(slot, nullptr));
    if (current == nullptr) return nullptr;
    Element* element = current->related_element();
    RelatedElements::remove_relationship(owner, *current, element, false, true);
    return element;
}

related_element_t SlotOperations::create(Element& owner, Element*& slot, Types kind, Types element_kind) {
    Element& element = owner.document_ref().make_element(element_kind);
    return set(owner, slot, kind, element, 1, std::nullopt);
}

related_element_t SlotOperations::ensure(Element& owner, Element*& slot, Types kind, Types element_kind) {
    if (auto* current = static_cast<Relationship*>(slot)) {
        Element* element = current->related_element();
        return {current->type_id(), element ? element->type_id() : Types::Element, current, element};
    }
    return create(owner, slot, kind, element_kind);
}

}  // namespace radude::sysml::detail
