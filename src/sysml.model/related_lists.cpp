#include "radude/sysml.model/element.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace radude::sysml {

void assert_relationship_target_type(Types relationship, Types target) {
    if (!is_valid_relationship_target(relationship, target)) [[unlikely]]
        ::radude::detail::contract_violation_with_message(
            "Postcondition failed: is_valid_relationship_target(relationship, target)", std::source_location::current(),
            "Invalid target type {} for relationship {}, expected one of [{}].", target, relationship,
            fmt::join(relationship_target_types(relationship), ", "));
}

void assert_relationship_source_type(Types relationship, Types source) {
    if (!is_valid_relationship_source(relationship, source)) [[unlikely]]
        ::radude::detail::contract_violation_with_message(
            "Postcondition failed: is_valid_relationship_source(relationship, source)", std::source_location::current(),
            "Invalid source type {} for relationship {}, expected one of [{}].", source, relationship,
            fmt::join(relationship_source_types(relationship), ", "));
}

namespace {
void assert_target(Types relationship, Types target) { assert_relationship_target_type(relationship, target); }
}  // namespace

std::optional<RelatedEntry> GenericRelatedElements::entry_at(std::uint32_t i) const noexcept {
    if (i >= size()) return std::nullopt;
    return RelatedEntry{list_.column<0>()[i], list_.column<1>()[i], static_cast<Relationship*>(list_.column<2>()[i]),
                        list_.column<3>()[i]};
}

Relationship* GenericRelatedElements::relationship_at(std::uint32_t i) const {
    RADUDE_PRECONDITION(i < size(), "Index {} is out of bounds for size {}", i, size());
    return static_cast<Relationship*>(list_.column<2>()[i]);
}

std::uint32_t GenericRelatedElements::push_back(Relationship& relationship, Element& element,
                                                std::pmr::memory_resource* resource) {
    return list_.push_back(resource, relationship.type_id(), element.type_id(), &relationship, &element);
}

std::uint32_t GenericRelatedElements::push_back_checked(Relationship& relationship, Element& element,
                                                        std::pmr::memory_resource* resource) {
    assert_target(relationship.type_id(), element.type_id());
    return push_back(relationship, element, resource);
}

void GenericRelatedElements::insert(std::uint32_t position, Relationship& relationship, Element& element,
                                    std::pmr::memory_resource* resource) {
    list_.insert(position, resource, relationship.type_id(), element.type_id(), &relationship, &element);
}

Element* GenericRelatedElements::replace_at(std::uint32_t index, Relationship& relationship, Element& element) {
    assert_target(relationship.type_id(), element.type_id());
    return replace_at_unchecked(index, relationship, element);
}

Element* GenericRelatedElements::replace_at_unchecked(std::uint32_t index, Relationship& relationship,
                                                      Element& element) {
    RADUDE_PRECONDITION(index < size(), "Index {} is out of bounds for size {}", index, size());
    Element* old = list_.column<3>()[index];
    list_.write_row(index, relationship.type_id(), element.type_id(), &relationship, &element);
    return old;
}

Relationship* GenericRelatedElements::erase_at(std::uint32_t index) {
    if (index >= size()) return nullptr;
    auto* relationship = static_cast<Relationship*>(list_.column<2>()[index]);
    list_.erase(index);
    return relationship;
}

std::optional<Element*> GenericRelatedElements::extract(std::uint32_t index) {
    if (index >= size()) return std::nullopt;
    Element* element = list_.column<3>()[index];
    list_.erase(index);
    return element;
}

std::optional<Element*> GenericRelatedElements::extract_with_relationship(const Element& relationship) {
    auto index = index_of_relationship(relationship);
    return index ? extract(*index) : std::nullopt;
}

std::optional<Element*> GenericRelatedElements::extract_element(const Element& element) {
    auto index = index_of_element(element);
    return index ? extract(*index) : std::nullopt;
}

std::optional<std::uint32_t> GenericRelatedElements::index_of_relationship(const Element& relationship) const noexcept {
    auto col = list_.column<2>();
    for (std::uint32_t i = 0; i < col.size(); ++i)
        if (col[i] == &relationship) return i;
    return std::nullopt;
}

std::optional<std::uint32_t> GenericRelatedElements::index_of_element(const Element& element) const noexcept {
    auto col = list_.column<3>();
    for (std::uint32_t i = 0; i < col.size(); ++i)
        if (col[i] == &element) return i;
    return std::nullopt;
}

std::optional<Element*> GenericRelatedElements::runtime_replace_relationship_end_non_notifying(
    const Relationship& relationship, Element& element, std::optional<std::uint32_t> hint, const Element* expected) {
    std::optional<std::uint32_t> index;
    if (hint && *hint < size() && list_.column<2>()[*hint] == &relationship)
        index = hint;
    else
        index = index_of_relationship(relationship);
    if (!index) return std::nullopt;
    Element* old = list_.column<3>()[*index];
    if (expected != nullptr && old != expected) return std::nullopt;
    list_.column<1>()[*index] = element.type_id();
    list_.column<3>()[*index] = &element;
    return old;
}

void ElementKindList::push_back(Element& element, std::pmr::memory_resource* resource) {
    list_.push_back(resource, element.type_id(), &element);
}

}  // namespace radude::sysml
