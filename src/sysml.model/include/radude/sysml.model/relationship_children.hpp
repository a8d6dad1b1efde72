#pragma once
// The elements a relationship owns in its own body: owned related elements
// (a child whose parent is the relationship) and annotating elements reached
// through an owned annotation. The list lives in the relationship record; a
// RelationshipChildren pairs the relationship with it and keeps the list, the
// children's parent and owner words and the document's pools in step.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/related_lists.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace radude::sysml {

/// One child: its kind byte and the element.
struct TypedRef {
    Types kind;
    Element* element;
    bool operator==(const TypedRef&) const = default;
};

/// An annotating element added through an annotation the relationship owns.
struct AnnotatingRef {
    Types annotation_kind;
    Types element_kind;
    Annotation* annotation;
    Element* element;
};

class RelationshipChildren {
public:
    /// `list` is the relationship's own list; none for relationship classes
    /// that keep no children (those read as empty and refuse appends).
    RelationshipChildren(Relationship& relationship, ElementKindList* list) noexcept;
    /// The children of `relationship`, through the list its class keeps.
    static RelationshipChildren of(Relationship& relationship) noexcept;

    /// Kinds a relationship may own directly: no bare element or relationship,
    /// no membership, import or expose, no annotation or annotating comment,
    /// no feature chaining and no intersecting, unioning or differencing.
    static bool check_element_type_is_valid(Types kind) noexcept;
    /// Kinds a relationship may own through an annotation.
    static bool check_annotating_element_type_is_valid(Types kind) noexcept;

    // Reading.
    [[nodiscard]] std::uint32_t size() const noexcept { return list_ != nullptr ? list_->size() : 0; }
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }
    [[nodiscard]] std::span<Types> kinds() const noexcept;
    [[nodiscard]] std::span<Element* const> elements() const noexcept;
    /// Entry `index`; past the end is a contract failure.
    [[nodiscard]] TypedRef at(std::uint32_t index) const;
    [[nodiscard]] std::optional<TypedRef> try_at(std::uint32_t index) const noexcept;
    /// What the relationship owns, annotations left out: a membership's owned
    /// member element first, then the children in list order.
    [[nodiscard]] std::vector<Element*> owned_related_elements() const;

    // Appending.
    TypedRef emplace_related_unchecked(Types kind);
    TypedRef push_related_unchecked(Element* element);
    /// As the unchecked forms after the kind test (a contract failure).
    TypedRef emplace_related(Types kind);
    TypedRef push_related(Element* element);
    AnnotatingRef emplace_annotating_unchecked(Types kind);
    AnnotatingRef push_annotating(Element* element);
    AnnotatingRef emplace_annotating(Types kind);
    /// Appends `annotation`, already made, and makes it own `element`.
    AnnotatingRef push_annotation(Annotation& annotation, Element* element);

    // Removal. Without keep a removed child goes back to its document; with
    // keep it survives detached (an annotation itself never survives).
    /// Removes and releases the child at `index`; false past the end.
    bool erase_at(std::uint32_t index);
    /// Removes the child at `index`; returns it, none past the end.
    Element* extract_at(std::uint32_t index, bool keep);
    /// Removes `child` and releases it; false when it is no child here.
    bool erase(Element& child);
    /// Removes `child`; returns it, none when it is no child here.
    Element* extract(Element& child, bool keep);
    /// Releases every child in list order; the list keeps its storage.
    void clear();

    [[nodiscard]] Relationship& relationship() const noexcept { return *relationship_; }

private:
    ElementKindList& writable_list() const;
    void release(Element& child, bool keep);

    Relationship* relationship_;
    ElementKindList* list_;
};

}  // namespace radude::sysml
