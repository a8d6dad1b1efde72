#include "radude/sysml.model/owned_feature_member.hpp"

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"

namespace radude::sysml {

namespace {
using detail::Ownership;
using detail::RelatedElements;

bool names_the_member(Types relationship, Types element) noexcept {
    return is_subtype_kind(relationship, Types::Membership) &&
           !is_subtype_kind(relationship, Types::ParameterMembership) && is_subtype_kind(element, Types::Feature);
}
}  // namespace

std::optional<std::pair<RelatedEntry, std::uint32_t>> OwnedFeatureMemberAccessor::find() const noexcept {
    const GenericRelatedElements& body = owner_->owned_relationship_list();
    for (std::uint32_t i = 0; i < body.size(); ++i) {
        RelatedEntry entry = *body.entry_at(i);
        if (names_the_member(entry.relationship_kind, entry.element_kind)) return std::pair{entry, i};
    }
    return std::nullopt;
}

Membership* OwnedFeatureMemberAccessor::membership() const noexcept {
    auto found = find();
    return found ? unchecked_as<Membership>(found->first.relationship) : nullptr;
}

Feature* OwnedFeatureMemberAccessor::element() const noexcept {
    auto found = find();
    return found ? unchecked_as<Feature>(found->first.element) : nullptr;
}

std::optional<std::uint32_t> OwnedFeatureMemberAccessor::index() const noexcept {
    auto found = find();
    return found ? std::optional(found->second) : std::nullopt;
}

bool OwnedFeatureMemberAccessor::erase() {
    auto found = find();
    if (!found) return false;
    RelatedElements::erase_at_unchecked(*owner_, owner_->owned_relationship_list(), found->second, false);
    return true;
}

Feature* OwnedFeatureMemberAccessor::take() {
    auto found = find();
    if (!found) return nullptr;
    Element* kept =
        RelatedElements::erase_at_unchecked(*owner_, owner_->owned_relationship_list(), found->second, true);
    return unchecked_as<Feature>(kept);
}

// The row keeps its place: a present row is replaced where it stands.
detail::related_element_t OwnedFeatureMemberAccessor::put(const detail::RelatedElementArgs& args) {
    GenericRelatedElements& body = owner_->owned_relationship_list();
    std::uint32_t at = index().value_or(body.size());
    return RelatedElements::replace_owned_relationship_at({owner_, &body, at}, args, false);
}

detail::related_element_t OwnedFeatureMemberAccessor::set(Feature& feature, std::uint8_t name_id,
                                                          ReferenceInfo reference) {
    return put({&feature, reference, Types::Membership, Ownership::Referenced, name_id});
}

detail::related_element_t OwnedFeatureMemberAccessor::set_owned(Feature& feature) {
    return put({&feature, std::nullopt, Types::FeatureMembership, Ownership::Owned, 1});
}

detail::related_element_t OwnedFeatureMemberAccessor::make_expression(Types kind) {
    Element& made = owner_->document_ref().make_element(kind);
    return set_owned(cast<Expression>(made));
}

detail::related_element_t OwnedFeatureMemberAccessor::set_chain(std::span<Feature* const> features,
                                                                std::uint8_t name_id) {
    Feature* chain = nullptr;
    Relationship* membership = nullptr;
    if (auto found = find(); found && found->first.relationship_kind == Types::OwningMembership &&
                             found->first.element_kind == Types::Feature &&
                             found->first.element->parent() == found->first.relationship) {
        chain = unchecked_as<Feature>(found->first.element);
        membership = found->first.relationship;
        RelatedElements::clear(*chain, chain->type_relationships());
    } else {
        chain = &owner_->document_ref().make<Feature>();
        membership = put({chain, std::nullopt, Types::OwningMembership, Ownership::Owned, 1}).relationship;
    }
    for (Feature* feature : features)
        RelatedElements::create_owned_relationship({chain, &chain->type_relationships()},
                                                   {feature, std::nullopt, Types::FeatureChaining, Ownership::Auto,
                                                    name_id});
    return {Types::OwningMembership, Types::Feature, membership, chain};
}

}  // namespace radude::sysml
