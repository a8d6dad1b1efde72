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

/// Where a relationship's entry is and what it should hold afterwards.
struct ReplaceRelationshipEndArgs {
    Element* owner;
    GenericRelatedElements* list;
    Relationship* relationship;
    Element* element;
    /// Where the entry probably is; a scan finds it otherwise.
    std::optional<std::uint32_t> index_hint;
    /// When given, the entry must still hold this element.
    Element* expected = nullptr;
};

struct RelatedElements {
    using Config = RelatedElementsConfig;

    static bool check_valid_relationship_type(Types relationship, const Config& config) noexcept;
    static bool check_valid_target_type(Types element, const Config& config) noexcept;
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
    static related_element_t create_owned_relationship_at(const Config& config, RelatedElementsAdapter adapter,
                                                          const RelatedElementArgs& args);
    /// Makes a new element of `element_kind` owned through a new relationship.
    static related_element_t create_owned_element(RelatedElementsAdapter adapter, Types element_kind,
                                                  Types relationship_kind);
    static related_element_t create_owned_element(const Config& config, RelatedElementsAdapter adapter,
                                                  Types element_kind, Types relationship_kind);
    /// The same, inserted before `adapter.index`.
    static related_element_t create_owned_element_at(RelatedElementsAdapter adapter, Types element_kind,
                                                     Types relationship_kind);
    static related_element_t create_owned_element_at(const Config& config, RelatedElementsAdapter adapter,
                                                     Types element_kind, Types relationship_kind);
    /// Replaces the entry at `adapter.index`; appends when the index is past the end.
    static related_element_t replace_owned_relationship_at(RelatedElementsAdapter adapter,
                                                           const RelatedElementArgs& args, bool keep_old);
    static related_element_t replace_owned_relationship_at(const Config& config, RelatedElementsAdapter adapter,
                                                           const RelatedElementArgs& args, bool keep_old);
    /// The same with a new element of `element_kind`, owned.
    static related_element_t replace_owned_element_at(RelatedElementsAdapter adapter, Types element_kind,
                                                      Types relationship_kind, bool keep_old);
    static related_element_t replace_owned_element_at(const Config& config, RelatedElementsAdapter adapter,
                                                      Types element_kind, Types relationship_kind, bool keep_old);
    /// Appends `relationship`, made by the caller and in no list yet, with
    /// `element` (the pair's kinds are checked) and links them.
    static related_element_t push_back(Element& owner, GenericRelatedElements& list, Relationship& relationship,
                                       Element& element, ReferenceInfo reference, RelatedElementOptions options);
    static related_element_t push_back(const Config& config, Element& owner, GenericRelatedElements& list,
                                       Relationship& relationship, Element& element, ReferenceInfo reference,
                                       RelatedElementOptions options);
    /// Appends a new `NamespaceImport` owning a new `Package` (a filter package).
    static related_element_t create_filter_package_import(RelatedElementsAdapter adapter);

    [[nodiscard]] static std::optional<RelatedEntry> entry_at(const GenericRelatedElements& list,
                                                              std::uint32_t index) noexcept {
        return list.entry_at(index);
    }
    /// Puts `args.element` in the relationship's entry and, when it differs
    /// from the element there, relinks the relationship (keeping the old
    /// element alive when `keep_old`); returns the old element, none when the
    /// relationship is not in the list or the entry holds another element
    /// than `args.expected`.
    static std::optional<Element*> replace_relationship_end(const ReplaceRelationshipEndArgs& args,
                                                            ReferenceInfo reference, RelatedElementOptions options,
                                                            bool keep_old);
    static std::optional<Element*> replace_relationship_end(const Config& config,
                                                            const ReplaceRelationshipEndArgs& args,
                                                            ReferenceInfo reference, RelatedElementOptions options,
                                                            bool keep_old);
    /// Only the list entry changes: no unlink, link or hook.
    static std::optional<Element*> replace_relationship_end_non_notifying(const ReplaceRelationshipEndArgs& args);
    static std::optional<Element*> replace_relationship_end_non_notifying(const Config& config,
                                                                          const ReplaceRelationshipEndArgs& args,
                                                                          Ownership ownership);
    /// Removes the entry at `index`, which must exist; returns the element when it survives.
    static Element* erase_at_unchecked(Element& owner, GenericRelatedElements& list, std::uint32_t index,
                                       bool keep_element);
    static void reserve(Element& owner, GenericRelatedElements& list, std::uint32_t capacity);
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
    /// `push_back_chain` for a relationship kind the caller knows may be chained.
    static related_element_t push_back_chain_unchecked(RelatedElementsAdapter adapter, Types relationship_kind,
                                                       std::span<Feature* const> features);
    static Feature& make_feature_chain(Element& in_document, std::span<Feature* const> features);

    static void link_related_element(Element& owner, Relationship& relationship, Element& element,
                                     ReferenceInfo reference, RelatedElementOptions options);
    static void remove_relationship(Element& owner, Relationship& relationship, Element* element,
                                    bool keep_relationship, bool keep_element);
    /// The remove protocol with the relationship released.
    static void remove_relationship(Element& owner, Relationship& relationship, Element* element, bool keep_element) {
        remove_relationship(owner, relationship, element, false, keep_element);
    }
    /// Nothing when `old_element` is `new_element`; otherwise the relationship
    /// (kept) drops the old element and takes the new one.
    static void relink_related_element(Element& owner, Relationship& relationship, Element* old_element,
                                       Element& new_element, ReferenceInfo reference, RelatedElementOptions options,
                                       bool keep_old);
};

}  // namespace radude::sysml::detail
