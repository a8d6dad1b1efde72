// The pair walk behind the lazy views, and their filters and projections.

#include "radude/sysml.model/views.hpp"

#include "radude/sysml.model/generated/accessors.hpp"
#include "radude/sysml.model/membership_walk.hpp"

namespace radude::sysml {

namespace {

Element* pair_element(Relationship& relationship, Element* element) noexcept {
    if (auto* membership = as<FeatureMembership>(&relationship)) return membership->member_element();
    return element;
}

bool walk_list(const GenericRelatedElements& list, bool include_implied,
               const std::function<bool(Relationship&, Element&)>& callback) {
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        Relationship* relationship = list.relationship_at(i);
        if (relationship == nullptr) continue;
        if (!include_implied && relationship->is_implied()) continue;
        Element* element = pair_element(*relationship, list.element_at(i));
        if (element != nullptr && callback(*relationship, *element)) return true;
    }
    return false;
}

}  // namespace

bool detail::walk_pairs(const Namespace& owner, std::uint32_t options, bool include_implied,
                        const std::function<bool(Relationship&, Element&)>& callback) {
    unsigned variant = options & 0xFF;
    auto inherited = static_cast<WalkMode>((options >> 8) & 0xFF);
    auto imported = static_cast<WalkMode>((options >> 16) & 0xFF);
    if (variant > 5) return false;
    bool own = inherited != WalkMode::OtherOnly && imported != WalkMode::OtherOnly;
    if (own) {
        if (variant <= 1 && walk_list(owner.prefixes(), include_implied, callback)) return true;
        if (const auto* type = as<Type>(&owner)) {
            if ((variant == 0 || variant == 4) && walk_list(type->heritage(), include_implied, callback)) return true;
            if ((variant == 0 || variant == 5) && walk_list(type->type_relationships(), include_implied, callback))
                return true;
        }
        if (variant <= 3 && walk_list(owner.owned_relationship_list(), include_implied, callback)) return true;
    }
    if (inherited == WalkMode::None && imported == WalkMode::None) return false;
    MembershipWalkOptions walk;
    walk.inherited = inherited == WalkMode::None ? WalkMode::None : WalkMode::OtherOnly;
    walk.imported = WalkMode::None;
    walk.include_implied = include_implied;
    auto forward = [&](Membership& m, Element& e) { return callback(m, *pair_element(m, &e)); };
    if (walk.inherited != WalkMode::None && visit_memberships(owner, walk, forward)) return true;
    if (imported == WalkMode::None) return false;
    walk.inherited = WalkMode::None;
    walk.imported = WalkMode::OtherOnly;
    walk.exposes_only = ((options >> 24) & 0xFF) != 0;
    return visit_memberships(owner, walk, forward);
}

namespace filters {

Element* IsEnd::operator()(Relationship&, Element& e) const noexcept {
    auto* f = as<Feature>(&e);
    return f != nullptr && f->is_end() ? &e : nullptr;
}

Element* IsDirected::operator()(Relationship&, Element& e) const noexcept {
    auto* f = as<Feature>(&e);
    return f != nullptr && f->direction().has_value() ? &e : nullptr;
}

Element* IsComposite::operator()(Relationship&, Element& e) const noexcept {
    auto* f = as<Feature>(&e);
    return f != nullptr && f->is_composite() ? &e : nullptr;
}

Element* ReferencedFeature::operator()(Relationship&, Element& e) const noexcept {
    auto* f = as<Feature>(&e);
    return f != nullptr ? f->referenced_feature() : nullptr;
}

}  // namespace filters

Element* projections::FeatureTypes::operator()(Element& e) const noexcept {
    auto* feature = as<Type>(&e);
    if (feature == nullptr) return nullptr;
    const auto& heritage = feature->heritage();
    auto kinds = heritage.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == Types::FeatureTyping || kinds[i] == Types::ConjugatedPortTyping)
            return heritage.element_at(i);
    return nullptr;
}

}  // namespace radude::sysml
