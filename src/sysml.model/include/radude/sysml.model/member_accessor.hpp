#pragma once
// Owned-relationship slots: members that hold at most one relationship the
// element owns, whose related element is the member's element. Their
// operations follow the link and remove protocols of the related-element
// adapter, so owner, relationship, element and the document's pools stay
// consistent.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/related_elements.hpp"

#include <optional>

namespace radude::sysml {

namespace detail {

struct SlotOperations {
    /// Puts `element` in the slot through a relationship of `kind`: a slot
    /// holding another kind gets a new relationship, one holding this kind
    /// keeps its relationship and changes its element. `element_class` is the
    /// class the slot holds (a transition feature membership takes its kind
    /// from it: trigger, guard or effect).
    static related_element_t set(Element& owner, Element*& slot, Types kind, Element& element,
                                 std::uint8_t name_id, ReferenceInfo reference, Types element_class = Types::Element);
    /// The same through `relationship`, made by the caller and in no list yet;
    /// it replaces a slot relationship that is another one.
    static related_element_t set(Element& owner, Element*& slot, Relationship& relationship, Element& element,
                                 std::uint8_t name_id, ReferenceInfo reference, Types element_class = Types::Element);
    /// Empties the slot: the relationship goes back to the pool, the element
    /// too when the relationship owned it.
    static void remove(Element& owner, Element*& slot);
    /// Empties the slot and returns the element detached and alive; a slot
    /// element that is not of `element_class` is a broken model.
    static Element* extract(Element& owner, Element*& slot, Types element_class = Types::Element);
    /// Makes a new element of `element_kind` and sets it.
    static related_element_t create(Element& owner, Element*& slot, Types kind, Types element_kind,
                                    Types element_class = Types::Element);
    /// Makes a new element of `element_kind` in an empty slot; returns the
    /// present pair otherwise (whose element must be of `element_kind`'s class).
    static related_element_t ensure(Element& owner, Element*& slot, Types kind, Types element_kind);
};

}  // namespace detail

/// A view of one owned-relationship slot: relationships of class R whose
/// related element is of class E.
template <class R, class E>
class MemberAccessor {
public:
    MemberAccessor(Element& owner, Element*& slot) noexcept : owner_(&owner), slot_(&slot) {}

    [[nodiscard]] R* membership() const noexcept { return static_cast<R*>(*slot_); }
    [[nodiscard]] E* member_element() const noexcept { return related_as<E>(*slot_); }
    [[nodiscard]] bool has_value() const noexcept { return *slot_ != nullptr; }
    [[nodiscard]] Element& owner() const noexcept { return *owner_; }
    /// The owner's slot itself.
    [[nodiscard]] Element*& slot() const noexcept { return *slot_; }

    detail::related_element_t set_member_element(E& element, std::uint8_t name_id = 1, ReferenceInfo reference = {}) {
        return detail::SlotOperations::set(*owner_, *slot_, ClassInfo<R>::kind, element, name_id, reference,
                                           ClassInfo<E>::kind);
    }
    /// The same through an existing relationship that belongs to no list yet.
    detail::related_element_t set_member_element(R& relationship, E& element, std::uint8_t name_id = 1,
                                                 ReferenceInfo reference = {}) {
        return detail::SlotOperations::set(*owner_, *slot_, relationship, element, name_id, reference,
                                           ClassInfo<E>::kind);
    }
    /// With an element as `set_member_element`; with none the member is emptied.
    std::optional<detail::related_element_t> assign_member_element(E* element, std::uint8_t name_id = 1,
                                                                   ReferenceInfo reference = {}) {
        if (element == nullptr) {
            remove_member_element();
            return std::nullopt;
        }
        return set_member_element(*element, name_id, reference);
    }
    /// Makes a new element of `element_kind` (E or a subtype) and sets it.
    detail::related_element_t set_member_element(Types element_kind) {
        return detail::SlotOperations::create(*owner_, *slot_, ClassInfo<R>::kind, element_kind, ClassInfo<E>::kind);
    }
    detail::related_element_t add_member_element() {
        return detail::SlotOperations::ensure(*owner_, *slot_, ClassInfo<R>::kind, ClassInfo<E>::kind);
    }
    void remove_member_element() { detail::SlotOperations::remove(*owner_, *slot_); }
    E* extract_member_element() {
        return unchecked_as<E>(detail::SlotOperations::extract(*owner_, *slot_, ClassInfo<E>::kind));
    }

private:
    Element* owner_;
    Element** slot_;
};

/// One end list of a dependency (its clients or its suppliers): name
/// references, never owned elements.
class DependencyEndsAccessor {
public:
    DependencyEndsAccessor(Element& owner, EndList& list, bool supplier) noexcept
        : owner_(&owner), list_(&list), supplier_(supplier) {}

    /// Appends an end; a released dependency refuses.
    void push_back(Element& element, std::uint8_t name_id = 1, ReferenceInfo reference = {});
    /// Removes the first entry of `element`; false when there is none.
    bool erase(const Element& element);
    bool erase_at(std::uint32_t index);
    void clear();
    /// Puts `element` at `index` (which must exist); returns the element that was there.
    Element* replace_at(std::uint32_t index, Element& element, std::uint8_t name_id = 1, ReferenceInfo reference = {});

    [[nodiscard]] std::uint32_t size() const noexcept { return list_->size(); }
    [[nodiscard]] std::span<Element* const> elements() const noexcept { return list_->elements(); }
    [[nodiscard]] Element* at(std::uint32_t index) const noexcept {
        return index < size() ? list_->elements()[index] : nullptr;
    }
    [[nodiscard]] std::optional<std::uint32_t> reference_id(std::uint32_t index) const noexcept;

private:
    std::uint64_t link_for(std::uint8_t name_id, ReferenceInfo reference) const noexcept;

    Element* owner_;
    EndList* list_;
    bool supplier_;
};

}  // namespace radude::sysml
