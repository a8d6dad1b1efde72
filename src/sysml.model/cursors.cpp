// Checked row access and the filtered cursors.

#include "radude/sysml.model/cursors.hpp"

namespace radude::sysml {

RelatedElement checked_row(const GenericRelatedElements& list, std::uint32_t i) {
    if (i >= list.size()) [[unlikely]]
        ::radude::detail::contract_violation_with_message("Precondition failed: i < self().size()",
                                                std::source_location::current(), "Index {} is out of bounds for size {}",
                                                i, list.size());
    return {list.relationship_types()[i], list.element_types()[i], list.relationship_at(i), list.element_at(i)};
}

Element* checked_entry(const ElementKindList& list, std::uint32_t i) {
    if (i >= list.size()) [[unlikely]]
        ::radude::detail::contract_violation_with_message("Precondition failed: i < size()", std::source_location::current(),
                                                "Index {} is out of bounds for size {}", i, list.size());
    return list.elements()[i];
}

std::optional<RelatedElement> FilteredRelatedCursor::next() {
    while (position_ < list_->size()) {
        RelatedElement row = checked_row(*list_, position_++);
        RADUDE_PRECONDITION(row.relationship != nullptr, "A related-elements row without relationship");
        // The context records the feature even when the row is rejected afterwards.
        if (context_ != nullptr && is<FeatureMembership>(*row.relationship) && is<Feature>(row.element) &&
            !context_->record(static_cast<const Feature&>(*row.element)))
            continue;
        if (!detail::in_row(*filter_.relationships, row.relationship_kind)) continue;
        if (row.element == nullptr || !detail::in_row(*filter_.elements, row.element->type_id())) continue;
        if (!matches_visit_filter(*row.relationship, filter_.minimum_visibility, filter_.include_implied)) continue;
        return row;
    }
    return std::nullopt;
}

std::optional<RelatedElement> FilteredVectorCursor::next() {
    while (position_ < list_->size()) {
        Element* item = checked_entry(*list_, position_++);
        if (item == nullptr || !detail::in_row(*filter_.relationships, item->type_id())) continue;
        auto& relationship = static_cast<Relationship&>(*item);
        Element* element = relationship.related_element();
        if (context_ != nullptr && is<FeatureMembership>(relationship) && is<Feature>(element) &&
            !context_->record(static_cast<const Feature&>(*element)))
            continue;
        if (!matches_visit_filter(relationship, filter_.minimum_visibility, filter_.include_implied)) continue;
        if (element == nullptr || !detail::in_row(*filter_.elements, element->type_id())) continue;
        return RelatedElement{relationship.type_id(), element->type_id(), &relationship, element};
    }
    return std::nullopt;
}

}  // namespace radude::sysml
