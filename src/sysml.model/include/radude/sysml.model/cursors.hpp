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

/// A pair narrowed to a relationship class and an element class.
template <class R, class T>
struct TypedRelatedElement {
    Types relationship_kind;
    Types element_kind;
    R* relationship;
    T* element;
};

struct RelatedElement {
    Types relationship_kind;
    Types element_kind;
    Relationship* relationship;
    Element* element;
    friend bool operator==(const RelatedElement&, const RelatedElement&) = default;

    /// Narrows the pair; a relationship (then an element) of another class is
    /// a contract failure.
    template <class R, class T>
    [[nodiscard]] TypedRelatedElement<R, T> cast() const {
        if (!detail::in_row(ClassInfo<R>::row, relationship_kind)) [[unlikely]]
            ::radude::detail::contract_violation_with_message(
                "Postcondition failed: make_reference_t<R>::valid_subtypes.has(relationship_type)",
                std::source_location::current(), "{}", "Invalid relationship cast!");
        if (!detail::in_row(ClassInfo<T>::row, element_kind)) [[unlikely]]
            ::radude::detail::contract_violation_with_message(
                "Postcondition failed: make_reference_t<T>::valid_subtypes.has(related_type)",
                std::source_location::current(), "{}", "Invalid related element cast!");
        return {relationship_kind, element_kind, static_cast<R*>(relationship), static_cast<T*>(element)};
    }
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
/// whose referenced element (its first target) is the pair's element. With a
/// reference context, a feature membership's feature counts only the first
/// time the context meets it, as for the related-elements cursor.
class FilteredVectorCursor {
public:
    FilteredVectorCursor(const ElementKindList& list, CursorFilter filter,
                         ReferenceContext* context = nullptr) noexcept
        : list_(&list), filter_(filter), context_(context) {}
    std::optional<RelatedElement> next();

private:
    const ElementKindList* list_;
    CursorFilter filter_;
    ReferenceContext* context_;
    std::uint32_t position_ = 0;
};

}  // namespace radude::sysml
