#pragma once
// The three list shapes of element records, each one pointer to a block from
// the document's memory resource (none while empty):
// - GenericRelatedElements: rows of (relationship kind, element kind,
//   relationship, element), one row per relationship an element owns in a role;
// - ElementKindList: rows of (kind, element);
// - EndList: rows of (element, reference link).

#include "radude/sysml.model/detail/soa.hpp"
#include "radude/sysml.model/generated/kinds.hpp"
#include <radude/core/contracts.hpp>

#include <radude/basic_parser/syntax_tables.hpp>

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>

namespace radude::sysml {

/// The document layer's link word: the value 1 is the empty link (also used
/// when the holder owns the element); a live link to an element of another
/// document holds one strong reference on that document.
using radude::ReferenceLink;

/// The id of the textual reference an element was resolved from; none for an
/// element given directly.
using ReferenceInfo = std::optional<std::uint32_t>;

namespace detail {
/// The reference id a link word records (bits 0-31 of its metadata); none
/// for an empty link or the all-ones id.
inline std::optional<std::uint32_t> link_reference_id(ReferenceLink link) noexcept {
    auto metadata = link.metadata();
    if (!metadata) return std::nullopt;
    auto id = static_cast<std::uint32_t>(*metadata & 0xFFFFFFFFu);
    if (id == 0xFFFFFFFFu) return std::nullopt;
    return id;
}
}  // namespace detail

/// One entry of a relationship list.
struct RelatedEntry {
    Types relationship_kind;
    Types element_kind;
    Relationship* relationship;
    Element* element;
};

class GenericRelatedElements {
public:
    [[nodiscard]] std::uint32_t size() const noexcept { return list_.size(); }
    [[nodiscard]] std::uint32_t capacity() const noexcept { return list_.capacity(); }
    [[nodiscard]] bool empty() const noexcept { return list_.empty(); }
    [[nodiscard]] bool has_block() const noexcept { return list_.has_block(); }

    [[nodiscard]] std::span<Types> relationship_types() const noexcept { return list_.column<0>(); }
    [[nodiscard]] std::span<Types> element_types() const noexcept { return list_.column<1>(); }
    /// The relationship column, as elements (every relationship is an element).
    [[nodiscard]] std::span<Element* const> relationships() const noexcept { return list_.column<2>(); }
    [[nodiscard]] std::span<Element* const> elements() const noexcept { return list_.column<3>(); }

    [[nodiscard]] std::optional<RelatedEntry> entry_at(std::uint32_t i) const noexcept;
    [[nodiscard]] Relationship* relationship_at(std::uint32_t i) const;
    /// Inline: analysis reads list elements in its innermost loops.
    [[nodiscard]] Element* element_at(std::uint32_t i) const {
        RADUDE_PRECONDITION(i < size(), "Index {} is out of bounds for size {}", i, size());
        return list_.column<3>()[i];
    }

    /// Appends without a kind check; returns the new index.
    std::uint32_t push_back(Relationship& relationship, Element& element, std::pmr::memory_resource* resource);
    /// Appends after checking that the element is a valid target of the relationship.
    std::uint32_t push_back_checked(Relationship& relationship, Element& element, std::pmr::memory_resource* resource);
    /// Inserts before `position`, keeping the order of the others.
    void insert(std::uint32_t position, Relationship& relationship, Element& element, std::pmr::memory_resource* resource);
    /// Overwrites entry `index` after the target check; returns the old element.
    Element* replace_at(std::uint32_t index, Relationship& relationship, Element& element);
    Element* replace_at_unchecked(std::uint32_t index, Relationship& relationship, Element& element);
    /// Removes entry `index`; returns its relationship, none past the end.
    Relationship* erase_at(std::uint32_t index);
    /// Removes entry `index` (the others keep their order); returns its
    /// element, none past the end.
    std::optional<Element*> extract(std::uint32_t index);
    /// Removes the first entry of `relationship`; returns its element.
    std::optional<Element*> extract_with_relationship(const Element& relationship);
    /// Removes the first entry of `element`; returns it.
    std::optional<Element*> extract_element(const Element& element);
    /// Finds the relationship's entry (at the hint when it is there, else by a
    /// scan) and puts `element` in it without notifying anyone; none when the
    /// relationship is absent or the entry holds another element than `expected`.
    std::optional<Element*> runtime_replace_relationship_end_non_notifying(
        const Relationship& relationship, Element& element, std::optional<std::uint32_t> hint = {},
        const Element* expected = nullptr);
    [[nodiscard]] std::optional<std::uint32_t> index_of_relationship(const Element& relationship) const noexcept;
    [[nodiscard]] std::optional<std::uint32_t> index_of_element(const Element& element) const noexcept;

    void clear() noexcept { list_.clear(); }
    void reserve(std::uint32_t capacity, std::pmr::memory_resource* resource) { list_.reserve(capacity, resource); }

private:
    detail::SoaList<Types, Types, Element*, Element*> list_;
};

/// The end checks as contract failures: the source, or the target, must be
/// of a kind the relationship kind admits there.
void assert_relationship_source_type(Types relationship, Types source);
void assert_relationship_target_type(Types relationship, Types target);

class ElementKindList {
public:
    [[nodiscard]] std::uint32_t size() const noexcept { return list_.size(); }
    [[nodiscard]] std::uint32_t capacity() const noexcept { return list_.capacity(); }
    [[nodiscard]] bool has_block() const noexcept { return list_.has_block(); }
    [[nodiscard]] std::span<Types> kinds() const noexcept { return list_.column<0>(); }
    [[nodiscard]] std::span<Element* const> elements() const noexcept { return list_.column<1>(); }
    void push_back(Element& element, std::pmr::memory_resource* resource);
    void erase_at(std::uint32_t i) { list_.erase(i); }
    void clear() noexcept { list_.clear(); }

private:
    detail::SoaList<Types, Element*> list_;
};

class EndList {
public:
    [[nodiscard]] std::uint32_t size() const noexcept { return list_.size(); }
    [[nodiscard]] std::span<Element* const> elements() const noexcept { return list_.column<0>(); }
    [[nodiscard]] std::span<ReferenceLink> links() const noexcept { return list_.column<1>(); }
    void push_back(Element& element, ReferenceLink link, std::pmr::memory_resource* resource) {
        list_.push_back(resource, &element, link);
    }
    void set_element(std::uint32_t i, Element& element) noexcept { list_.column<0>()[i] = &element; }
    void erase_at(std::uint32_t i) { list_.erase(i); }
    void clear() noexcept { list_.clear(); }

private:
    detail::SoaList<Element*, ReferenceLink> list_;
};

}  // namespace radude::sysml
