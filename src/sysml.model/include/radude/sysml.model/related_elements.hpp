#pragma once
// The related-element adapter: every addition, replacement and removal of a
// relationship in an owner's list keeps four things consistent at once: the
// list entry, the owner's ownership of the relationship, the relationship's
// record of its related element (owned or referenced), and the document's
// pools (removed relationships and the elements they owned are released).

#include "radude/sysml.model/element.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace radude::sysml::detail {

enum class Ownership : std::uint8_t { Owned = 0, Referenced = 1, Auto = 2 };

struct RelatedElementArgs {
    Element* element;
    ReferenceInfo reference;
    Types relationship;
    Ownership ownership = Ownership::Auto;
    std::uint8_t name_id = 1;
};

struct related_element_t {
    Types relationship_kind;
    Types element_kind;
    Relationship* relationship;
    Element* element;
};

/// The owner and its list; `index` is the insertion position or entry index
/// of the operations that take one.
struct RelatedElementsAdapter {
    Element* owner;
    GenericRelatedElements* list;
    std::uint32_t index = 0;
};

/// The relationship and target kinds one list admits.
struct RelatedElementsConfig {
    const KindRow* relationships;
    const KindRow* targets;
    std::span<const Types> relationship_list;
    std::span<const Types> target_list;
};

struct RelatedElements {
    /// `OwningMembership` and its subtypes, and `Annotation`.
    static bool is_owning_kind(Types kind) noexcept;
    /// The owning kinds without `Annotation`.
    static bool is_releasing_kind(Types kind) noexcept;
    static bool check_valid_ownership(Types relationship, Ownership ownership, bool must_own = true) noexcept;
    /// The kind, target, ownership and end checks, each a contract failure.
    static void assert_related_element_types(Types relationship, const RelatedElementsConfig& config, Types target,
                                             Ownership ownership, bool must_own);

    static related_element_t create_owned_relationship(RelatedElementsAdapter adapter, const RelatedElementArgs& args);
    static related_element_t create_owned_relationship(const RelatedElementsConfig& config,
                                                       RelatedElementsAdapter adapter, const RelatedElementArgs& args);
    /// Inserts before `adapter.index`.
    static related_element_t create_owned_relationship_at(RelatedElementsAdapter adapter,
                                                          const RelatedElementArgs& args);
    /// Makes a new element of `element_kind` owned through a new relationship.
    static related_element_t create_owned_element(RelatedElementsAdapter adapter, Types element_kind,
                                                  Types relationship_kind);
    /// Replaces the entry at `adapter.index`; appends when the index is past the end.
    static related_element_t replace_owned_relationship_at(RelatedElementsAdapter adapter,
                                                           const RelatedElementArgs& args, bool keep_old);
    /// Removes the entry at `index`; returns the element when it survives.
    static Element* erase_at(RelatedElementsAdapter adapter, std::uint32_t index, bool keep_element);
    static Element* erase_element(RelatedElementsAdapter adapter, const Element& element, bool keep_element);
    static Element* erase_relationship(RelatedElementsAdapter adapter, const Element& relationship,
                                       bool keep_element);
    /// Removes every entry in index order; the list keeps its storage.
    static void clear(Element& owner, GenericRelatedElements& list);

    /// Appends one relationship of `relationship_kind` owning a new feature that
    /// chains `features` in order.
    static related_element_t push_back_chain(RelatedElementsAdapter adapter, Types relationship_kind,
                                             std::span<Feature* const> features);
    static Feature& make_feature_chain(Element& in_document, std::span<Feature* const> features);

    static void link_related_element(Element& owner, Relationship& relationship, Element& element,
                                     ReferenceInfo reference, RelatedElementOptions options);
    static void remove_relationship(Element& owner, Relationship& relationship, Element* element,
                                    bool keep_relationship, bool keep_element);
};

}  // namespace radude::sysml::detail
