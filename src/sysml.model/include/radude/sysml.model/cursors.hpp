#pragma once
// Filtered cursors over related-element lists, shared by the model's views
// and the scripting layer's list views: each call yields the next
// (relationship, element) pair that the view accepts, then none for ever.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/membership_walk.hpp"

#include <cstdint>
#include <optional>

namespace radude::sysml {

struct RelatedElement {
    Types relationship_kind;
    Types element_kind;
    Relationship* relationship;
    Element* element;
    friend bool operator==(const RelatedElement&, const RelatedElement&) = default;
};

/// Row `i` of a list; an index at or past the size is a contract failure.
RelatedElement checked_row(const GenericRelatedElements& list, std::uint32_t i);
/// Entry `i` of a kind list; the same check.
Element* checked_entry(const ElementKindList& list, std::uint32_t i);

/// What a cursor accepts: relationship and element classes (kind rows), the
/// least visibility (none accepts all) and whether implied relationships count.
struct CursorFilter {
    const KindRow* relationships;
    const KindRow* elements;
    std::optional<VisibilityKind> minimum_visibility;
    bool include_implied = true;
};

/// Over the rows of a related-elements list. With a reference context, a
/// feature of a feature membership is accepted only the first time the
/// context meets it (features it redefines are recorded too).
class FilteredRelatedCursor {
public:
    FilteredRelatedCursor(const GenericRelatedElements& list, CursorFilter filter,
                          ReferenceContext* context = nullptr) noexcept
        : list_(&list), filter_(filter), context_(context) {}
    std::optional<RelatedElement> next();

private:
    const GenericRelatedElements* list_;
    CursorFilter filter_;
    ReferenceContext* context_;
    std::uint32_t position_ = 0;
};

/// Over a relationship's own element list, each entry read as a relationship
/// whose referenced element (its first target) is the pair's element.
class FilteredVectorCursor {
public:
    FilteredVectorCursor(const ElementKindList& list, CursorFilter filter) noexcept : list_(&list), filter_(filter) {}
    std::optional<RelatedElement> next();

private:
    const ElementKindList* list_;
    CursorFilter filter_;
    std::uint32_t position_ = 0;
};

}  // namespace radude::sysml
